#!/usr/bin/env bash
# The built program on a real X server (Xvfb): a file named on the command line by a relative
# path gives a window titled with its name and its absolute path in the recent files; a second
# start with a relative path from another folder hands it over and ends within 5 s; --kapat
# ends the first ("kapat_komutu"); after kill -9 the next start runs; SIGTERM ends it as a
# log-off does; the pipe's socket lives only in $XDG_RUNTIME_DIR.
set -u
program="$(realpath "$1")"
klasor="$(mktemp -d)"
xpid=""
ppid_=""
temizle() {
  [ -n "$ppid_" ] && kill -9 "$ppid_" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  rm -rf "$klasor"
}
trap temizle EXIT
hata() { echo "FAIL: $*"; [ -f "$gunluk" ] && cat "$gunluk"; exit 1; }

export LOCALAPPDATA="$klasor/veri"
export XDG_RUNTIME_DIR="$klasor/rt"
mkdir -m 700 "$XDG_RUNTIME_DIR"
gunluk="$LOCALAPPDATA/Orvantis/gunluk/orvantis.log"
mkdir -p "$klasor/bir" "$klasor/iki"
printf 'ad;yas\nAli;3\n' > "$klasor/bir/ilk.csv"
printf 'a,b\n1,2\n' > "$klasor/iki/ikinci.csv"
touch "$klasor/baslangic"

command -v Xvfb >/dev/null && command -v xdotool >/dev/null || hata "Xvfb and xdotool are needed (scripts/setup.sh)"
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xpid <&3
read -r ekran <&3 || hata "Xvfb did not start"
export DISPLAY=":$ekran"
export QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME

pencere_bekle() {  # title pattern, seconds
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    xdotool search --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# 1. A file on the command line.
(cd "$klasor/bir" && exec "$program" ilk.csv) &
ppid_=$!
pencere_bekle '^ilk\.csv' 15 || hata "no window titled with ilk.csv"
ls "$XDG_RUNTIME_DIR"/Tessarwind.Orvantis.* >/dev/null 2>&1 || hata "no socket in XDG_RUNTIME_DIR"
# The relative name goes into the recent files as the absolute path.
ayarlar="$LOCALAPPDATA/Orvantis/ayarlar.json"
for ((i = 0; i < 50; i++)); do grep -qF "\"$klasor/bir/ilk.csv\"" "$ayarlar" 2>/dev/null && break; sleep 0.1; done
grep -qF "\"$klasor/bir/ilk.csv\"" "$ayarlar" || hata "recent files do not hold $klasor/bir/ilk.csv: $(cat "$ayarlar")"

# 2. A second start with a relative path from another folder.
bas=$(date +%s%N)
(cd "$klasor/iki" && "$program" ikinci.csv)
kod=$?
sure=$((($(date +%s%N) - bas) / 1000000))
[ "$kod" -eq 0 ] || hata "second instance exited $kod"
[ "$sure" -lt 5000 ] || hata "second instance took $sure ms"
pencere_bekle '^ikinci\.csv' 10 || hata "the first instance did not open ikinci.csv"
kill -0 "$ppid_" 2>/dev/null || hata "the first instance ended"
grep -q 'cikis sebep=tek_ornek' "$gunluk" || hata "no tek_ornek exit line"

# 3. --kapat ends it.
"$program" --kapat || hata "--kapat exited non-zero"
for ((i = 0; i < 100; i++)); do kill -0 "$ppid_" 2>/dev/null || break; sleep 0.1; done
kill -0 "$ppid_" 2>/dev/null && hata "--kapat did not end the first instance"
wait "$ppid_"
[ $? -eq 0 ] || hata "the first instance exited non-zero"
ppid_=""
grep -q 'cikis sebep=kapat_komutu' "$gunluk" || hata "no kapat_komutu exit line"

# 4. After kill -9 the next start runs.
(cd "$klasor/bir" && exec "$program" ilk.csv) &
ppid_=$!
pencere_bekle '^ilk\.csv' 15 || hata "second run: no window"
kill -9 "$ppid_"
wait "$ppid_" 2>/dev/null
(cd "$klasor/iki" && exec "$program" ikinci.csv) &
ppid_=$!
pencere_bekle '^ikinci\.csv' 15 || hata "after kill -9 the next start did not run"
"$program" --kapat
for ((i = 0; i < 100; i++)); do kill -0 "$ppid_" 2>/dev/null || break; sleep 0.1; done
kill -0 "$ppid_" 2>/dev/null && hata "the last instance did not end"
ppid_=""

# 5. SIGTERM ends the session as a log-off does.
(cd "$klasor/bir" && exec "$program") &
ppid_=$!
pencere_bekle '^Orvantis$' 15 || hata "no empty window"
kill -TERM "$ppid_"
wait "$ppid_"
kod=$?
ppid_=""
[ "$kod" -eq 0 ] || hata "SIGTERM: exit $kod"
tail -1 "$gunluk" | grep -q 'cikis sebep=oturum_kapanisi' || hata "SIGTERM: no oturum_kapanisi exit line"

# 6. No socket of ours anywhere in /tmp (the folders of other tests running meanwhile aside).
[ -z "$(find /tmp -maxdepth 2 -type s -name 'Tessarwind.Orvantis.*' -newer "$klasor/baslangic" \
  -not -path '/tmp/orvantis_test_*' 2>/dev/null)" ] ||
  hata "a socket outside XDG_RUNTIME_DIR"
echo "end-to-end passed"
