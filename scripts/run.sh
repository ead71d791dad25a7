#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the program with the given arguments.
set -euo pipefail
# A step that fails names itself, beside the message of the program that failed.
trap 'echo "${0##*/}: \"$BASH_COMMAND\" failed (exit code $?)" >&2' ERR
kok="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$kok/scripts/setup.sh" >/dev/null
[ -f "$kok/build/build.ninja" ] ||
  cmake -S "$kok" -B "$kok/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$kok/build" --target orvantis >/dev/null
exec "$kok/build/bin/orvantis" "$@"
