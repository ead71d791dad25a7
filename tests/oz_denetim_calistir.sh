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

"${program[@]}" --oz-denetim; kod=$?
[ "$kod" -eq 2 ] || { echo "no folder: exit $kod, expected 2"; exit 1; }

touch "$klasor/dosya"
"${program[@]}" --oz-denetim "$klasor/dosya"; kod=$?
[ "$kod" -eq 1 ] || { echo "folder is a file: exit $kod, expected 1"; exit 1; }
[ ! -e "$klasor/oz_denetim.json" ] || { echo "report written beside a file"; exit 1; }
echo "self-check passed"
