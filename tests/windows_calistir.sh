#!/usr/bin/env bash
# The Windows program under Wine, from the distribution's folder, once offscreen and once on
# the platform a user's start takes (Qt's windows plugin; without a display Wine refuses it a
# native window): a file named on the command line opens; a second start with a relative path
# from another folder hands its file over and ends; --kapat ends the first ("kapat_komutu")
# with code 0. Wine passes no QT_ variable to a Windows program: WINEQT_QPA_PLATFORM reaches it
# as QT_QPA_PLATFORM. Wine keeps its own LOCALAPPDATA, where the log is read; the test runs
# alone, so no other program writes that log meanwhile.
set -u
program="$(realpath "$1")"
klasor="$(mktemp -d)"
ppid_=""
platform=""
temizle() {
  [ -n "$ppid_" ] && kill -9 "$ppid_" 2>/dev/null
  rm -rf "$klasor"
}
trap temizle EXIT

veri="$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')")"
gunluk="$veri/Orvantis/gunluk/orvantis.log"
hata() { echo "FAIL ($platform): $*"; [ -f "$gunluk" ] && cat "$gunluk"; exit 1; }
mkdir -p "$klasor/bir" "$klasor/iki"
printf 'ad;yas\r\nAli;3\r\n' >"$klasor/bir/ilk.csv"
printf 'a,b\r\n1,2\r\n' >"$klasor/iki/ikinci.csv"

satir_bekle() {  # pattern, count, seconds
  local i n
  for ((i = 0; i < $3 * 10; i++)); do
    n="$(grep -c -- "$1" "$gunluk" 2>/dev/null)"
    [ "${n:-0}" -ge "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

for platform in offscreen windows; do
  rm -rf "$veri/Orvantis/gunluk"
  if [ "$platform" = windows ]; then unset WINEQT_QPA_PLATFORM; else export WINEQT_QPA_PLATFORM="$platform"; fi

  # 1. A file on the command line.
  (cd "$klasor/bir" && exec wine "$program" ilk.csv) &
  ppid_=$!
  satir_bekle 'dosya acildi' 1 60 || hata "the file on the command line did not open"

  # 2. A second start with a relative path from another folder.
  (cd "$klasor/iki" && wine "$program" ikinci.csv) || hata "second instance exited $?"
  satir_bekle 'cikis sebep=tek_ornek' 1 5 || hata "no tek_ornek exit line"
  satir_bekle 'dosya acildi' 2 30 || hata "the first instance did not open ikinci.csv"
  kill -0 "$ppid_" 2>/dev/null || hata "the first instance ended"

  # 3. --kapat ends it.
  wine "$program" --kapat || hata "--kapat exited non-zero"
  for ((i = 0; i < 300; i++)); do kill -0 "$ppid_" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$ppid_" 2>/dev/null && hata "--kapat did not end the first instance"
  wait "$ppid_"
  kod=$?
  ppid_=""
  [ "$kod" -eq 0 ] || hata "the first instance exited $kod"
  satir_bekle 'cikis sebep=kapat_komutu' 1 1 || hata "no kapat_komutu exit line"
  echo "end-to-end passed ($platform)"
done
