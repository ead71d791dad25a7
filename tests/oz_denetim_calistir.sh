#!/usr/bin/env bash
# The built program's self-check in a fresh folder whose name is not ASCII: exit 0 and a report
# whose "tamam" is true. Also: no folder after the switch gives 2; a folder that is a file gives
# 1 without a report. The program may come with the command that runs it ("wine Orvantis.exe"):
# Wine keeps its own LOCALAPPDATA, where the log is then read.
set -u
program=("$@")
klasor="$(mktemp -d)"
trap 'rm -rf "$klasor"' EXIT
if [ "${program[0]##*/}" = wine ]; then
  export LC_ALL=C.UTF-8
  LOCALAPPDATA="$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')")"
else
  export LOCALAPPDATA="$klasor/veri"
fi

"${program[@]}" --oz-denetim "$klasor/denetim_Çağ"
kod=$?
rapor="$klasor/denetim_Çağ/oz_denetim.json"
if [ "$kod" -ne 0 ]; then
  echo "self-check exited $kod"
  [ -f "$rapor" ] && cat "$rapor"
  exit 1
fi
if ! tail -c 20 "$rapor" | tr -d '\r' | grep -q '"tamam": true$' ; then
  echo "report's tamam is not true"; cat "$rapor"; exit 1
fi
grep -q 'cikis sebep=oz_denetim' "$LOCALAPPDATA/Orvantis/gunluk/orvantis.log" || { echo "no exit line"; exit 1; }
# Each plug-in folder is listed once, however the toolkit and the program folder name it.
python3 - "$rapor" <<'SON' || { cat "$rapor"; exit 1; }
import json, sys
def bul(d):
    if isinstance(d, dict):
        for k, v in d.items():
            if k == "qt_eklenti_yollari":
                return v
            r = bul(v)
            if r is not None:
                return r
    return None
yollar = bul(json.load(open(sys.argv[1], encoding="utf-8")))
if not yollar:
    sys.exit("no plug-in folder listed")
anahtarlar = [y.replace("\\", "/").rstrip("/").lower() for y in yollar]
if len(set(anahtarlar)) != len(anahtarlar):
    sys.exit("a plug-in folder is listed twice: %s" % yollar)
SON

"${program[@]}" --oz-denetim; kod=$?
[ "$kod" -eq 2 ] || { echo "no folder: exit $kod, expected 2"; exit 1; }

touch "$klasor/dosya"
"${program[@]}" --oz-denetim "$klasor/dosya"; kod=$?
[ "$kod" -eq 1 ] || { echo "folder is a file: exit $kod, expected 1"; exit 1; }
[ ! -e "$klasor/oz_denetim.json" ] || { echo "report written beside a file"; exit 1; }
echo "self-check passed"
