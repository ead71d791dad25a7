#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the engine and foundation
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then the open document's
# and background job's tests under both as well.
set -euo pipefail
# A step that fails names itself, beside the message of the program that failed.
trap 'echo "${0##*/}: \"$BASH_COMMAND\" failed (exit code $?)" >&2' ERR
kok="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$kok/scripts/setup.sh"
is=$(nproc)

# The Windows program's libraries build (the first time on a machine: most of an hour) beside
# the Linux build and tests; ORVANTIS_WINDOWS=0 leaves the Windows part out.
windows="${ORVANTIS_WINDOWS:-1}"
if [ "$windows" = 1 ]; then
  mkdir -p "$kok/build-win"
  # A session of its own, so that a failure of the Linux part ends its whole build too.
  # Its own announcement of a first, long build reaches this screen through descriptor 3.
  setsid "$kok/scripts/setup_windows.sh" 3>&1 >"$kok/build-win/kurulum.log" 2>&1 &
  kurulum=$!
  trap 'kill -- -"$kurulum" 2>/dev/null || true' EXIT
fi

cmake -S "$kok" -B "$kok/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$kok/build" -j "$is"
(cd "$kok/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$is")

cmake -S "$kok" -B "$kok/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DORVANTIS_SANITIZE=ON -DORVANTIS_ARAYUZ=OFF >/dev/null
cmake --build "$kok/build/asan" -j "$is"
(cd "$kok/build/asan" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$kok/tests/lsan.supp:print_suppressions=0" \
  ctest --output-on-failure -j "$is" -L motor)

# The open document's and the background job's threads under the same sanitizers, with Qt: only
# their two test programs (and what they link) are built here, which keeps the run short.
cmake -S "$kok" -B "$kok/build/asan-arayuz" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DORVANTIS_SANITIZE=ON -DORVANTIS_ARAYUZ=ON >/dev/null
cmake --build "$kok/build/asan-arayuz" -j "$is" --target belge_test is_test
(cd "$kok/build/asan-arayuz" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$kok/tests/lsan.supp:print_suppressions=0" \
  ctest --output-on-failure -R '^(belge|is)_test$')

# The Windows program and its tests: cross-built with MinGW-w64 against the libraries that
# scripts/setup_windows.sh keeps built outside the clone, then run under Wine (offscreen, in a
# Wine prefix of the build's own, with one Wine server for all of them: without it programs
# started in parallel can hang).
if [ "$windows" = 1 ]; then
  kurulum_sonucu=0
  wait "$kurulum" || kurulum_sonucu=$?
  cat "$kok/build-win/kurulum.log"
  trap - EXIT
  ((kurulum_sonucu == 0)) || exit "$kurulum_sonucu"
  hizlandirici=()
  command -v ccache >/dev/null && hizlandirici=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$kok" -B "$kok/build-win" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$kok/cmake/mingw-w64.cmake" -C "$kok/build-win/kutuphaneler.cmake" \
    "${hizlandirici[@]}" >/dev/null
  cmake --build "$kok/build-win" -j "$is"
  export WINEPREFIX="$kok/build-win/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # A new prefix is made first; its Wine server ends before the one kept for the tests starts.
  [ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
  # The crash handler's tests crash on purpose: the process must end as on a Windows without a
  # debugger. Wine's automatic debugger, which a new prefix names, now and then never returns.
  if grep -q '^"Debugger"="winedbg' "$WINEPREFIX/system.reg"; then
    wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1
    wineserver -w
  fi
  wineserver -p
  trap 'wineserver -k 2>/dev/null || true' EXIT
  (cd "$kok/build-win" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$is")
fi
