"""Checks exported files against their source, decoded with Python's csv module and openpyxl.

Each line of the list names one export, tab-separated:
    name, source, scope, kind, output, encoding, delimiter, line end
scope: "dosya" (every data row), "suz" (rows whose third field is "beta"), "sirali" (rows whose
third field is not "gama", by the first field as an integer, largest first).
kind: "csv" or "xlsx" (encoding, delimiter and line end unused).
A source is UTF-8 in which a byte that is not part of valid UTF-8 is a Windows-1254 character,
";"-delimited, with a header. Prints "<name> OK <data rows>" or "<name> FAIL <reason>" per line.
"""
import codecs
import csv
import io
import sys


def cp1254_fallback(err):
    return err.object[err.start:err.end].decode("cp1254"), err.end


codecs.register_error("cp1254_fallback", cp1254_fallback)


def source_rows(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8", errors="cp1254_fallback")
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=";"))
    return rows[0], rows[1:]


def view(header, data, scope):
    if scope == "dosya":
        rows = data
    elif scope == "suz":
        rows = [r for r in data if r[2] == "beta"]
    elif scope == "sirali":
        rows = sorted((r for r in data if r[2] != "gama"), key=lambda r: -int(r[0]))
    else:
        raise ValueError(scope)
    return [header] + rows


def line_end_fault(text, line_end):
    """The first record end outside quotes that is not `line_end`, or None."""
    quoted = False
    i = 0
    while i < len(text):
        c = text[i]
        if c == '"':
            quoted = not quoted
        elif not quoted and c in "\r\n":
            end = "\r\n" if text.startswith("\r\n", i) else c
            if end != line_end:
                return "record end %r at character %d" % (end, i)
            i += len(end)
            continue
        i += 1
    if not text.endswith(line_end):
        return "last record without its end"
    return None


def csv_rows(path, encoding, delimiter, line_end):
    with open(path, "rb") as f:
        raw = f.read()
    text = raw.decode(encoding)  # strict: a wrong encoding fails the case
    fault = line_end_fault(text, line_end)
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter))
    return rows, fault


def xlsx_rows(path):
    import openpyxl

    wb = openpyxl.load_workbook(path, read_only=True)
    ws = wb.active
    rows = [["" if v is None else str(v) for v in r] for r in ws.iter_rows(values_only=True)]
    wb.close()
    return rows


def first_difference(got, expected):
    for i, (g, e) in enumerate(zip(got, expected)):
        if g != e:
            return "row %d: %r != %r" % (i, g, e)
    if len(got) != len(expected):
        return "%d rows, expected %d" % (len(got) - 1, len(expected) - 1)
    return None


def main():
    sources = {}
    with open(sys.argv[1], encoding="utf-8") as f:
        for line in f.read().splitlines():
            name, source, scope, kind, output, encoding, delimiter, line_end = line.split("\t")
            if source not in sources:
                sources[source] = source_rows(source)
            expected = view(*sources[source], scope)
            fault = None
            if kind == "csv":
                delimiter = "\t" if delimiter == "tab" else delimiter
                got, fault = csv_rows(output, encoding, delimiter, {"lf": "\n", "crlf": "\r\n"}[line_end])
            else:
                got = xlsx_rows(output)
            fault = fault or first_difference(got, expected)
            print("%s FAIL %s" % (name, fault) if fault else "%s OK %d" % (name, len(got) - 1))


main()
