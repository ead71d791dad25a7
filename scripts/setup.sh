#!/usr/bin/env bash
# Installs what the build needs when it is missing; quiet (one line) when all is there.
set -euo pipefail
# A step that fails names itself, beside the message of the program that failed.
trap 'echo "${0##*/}: \"$BASH_COMMAND\" failed (exit code $?)" >&2' ERR
kok="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# The DuckDB release (and the revision of npm's node-bindings packages that carry it) for every
# system the program is built for; the header comes from the last source package on npm.
DUCKDB_SURUMU=1.5.5
DUCKDB_PAKET_SURUMU=r.5
DUCKDB_BASLIK_SURUMU=1.4.4

paketler=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-translations-l10n
  qt6-qpa-plugins
  libicu-dev libminizip-dev zlib1g-dev nlohmann-json3-dev libfmt-dev
  libgtest-dev libxlsxwriter-dev
  python3 python3-openpyxl libreoffice-calc-nogui
  xvfb xdotool
)

eksik=()
for p in "${paketler[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || eksik+=("$p")
done
# npm may come with a nodejs package of its own; ask for Debian's only when there is none.
command -v npm >/dev/null 2>&1 || eksik+=(npm)
if ((${#eksik[@]})); then
  echo "setup: installing ${eksik[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${eksik[@]}" >/dev/null
fi

# DuckDB: the shared library from the node bindings package (DUCKDB_SURUMU-DUCKDB_PAKET_SURUMU, the
# same release the Windows build takes from the win32-x64 package), the header from the source
# package. npm's source package ends at 1.4.4; DuckDB's C API only grows between releases, and
# every function that header declares is exported by the newer library.
# Only `npm pack` (a plain download of the tarball); nothing is installed or run from them.
hedef="$kok/third_party/duckdb"
KUTUPHANE_SHA256=fc23f12e376c47be520f75221288281906e7942e8fd6f6ce4849198ba60d0405
BASLIK_SHA256=cbe6a827284375c5a646b8f27dbd3a00808ce8738b5bbb49c190cb1e08540281
tamam() {
  [ -f "$hedef/libduckdb.so" ] && [ -f "$hedef/duckdb.h" ] &&
    echo "$KUTUPHANE_SHA256  $hedef/libduckdb.so" | sha256sum -c --status &&
    echo "$BASLIK_SHA256  $hedef/duckdb.h" | sha256sum -c --status
}
if ! tamam; then
  echo "setup: fetching DuckDB $DUCKDB_SURUMU"
  gecici="$(mktemp -d)"
  trap 'rm -rf "$gecici"' EXIT
  (cd "$gecici" &&
    npm pack --loglevel=error "@duckdb/node-bindings-linux-x64@$DUCKDB_SURUMU-$DUCKDB_PAKET_SURUMU" >/dev/null &&
    npm pack --loglevel=error "duckdb@$DUCKDB_BASLIK_SURUMU" >/dev/null)
  mkdir -p "$hedef"
  tar -xzf "$gecici/duckdb-node-bindings-linux-x64-$DUCKDB_SURUMU-$DUCKDB_PAKET_SURUMU.tgz" -C "$gecici" \
    package/libduckdb.so package/LICENSE
  tar -xzf "$gecici/duckdb-$DUCKDB_BASLIK_SURUMU.tgz" -C "$gecici" package/src/duckdb/src/include/duckdb.h
  cp "$gecici/package/libduckdb.so" "$hedef/libduckdb.so"
  cp "$gecici/package/src/duckdb/src/include/duckdb.h" "$hedef/duckdb.h"
  cp "$gecici/package/LICENSE" "$hedef/LICENSE"
  if ! tamam; then
    echo "setup: DuckDB files do not match their checksums" >&2
    rm -f "$hedef/libduckdb.so" "$hedef/duckdb.h"
    exit 1
  fi
fi

# The interface's single-colour icons, from the Fluent UI System Icons (MIT licence). Their files
# carry no fill colour; the tinting expects #212121 on every drawing element.
simgeler="$kok/orvantis/arayuz/tessarwind_tema/simgeler"
SIMGE_SHA256=50f442c6aebe83383b39fccbc1d13f16de2587e805cbe088d932990c2a0e15c0
SIMGE_ADLARI=(dismiss_20_regular folder_open_20_regular)
simgeler_tamam() {
  for a in "${SIMGE_ADLARI[@]}"; do [ -s "$simgeler/ic_fluent_$a.svg" ] || return 1; done
}
if ! simgeler_tamam; then
  echo "setup: fetching the interface icons"
  gecici2="$(mktemp -d)"
  (cd "$gecici2" && npm pack --loglevel=error @fluentui/svg-icons@1.1.343 >/dev/null)
  if ! echo "$SIMGE_SHA256  $gecici2/fluentui-svg-icons-1.1.343.tgz" | sha256sum -c --status; then
    echo "setup: the icon package does not match its checksum" >&2
    rm -rf "$gecici2"
    exit 1
  fi
  mkdir -p "$simgeler"
  for a in "${SIMGE_ADLARI[@]}"; do
    tar -xzf "$gecici2/fluentui-svg-icons-1.1.343.tgz" -C "$gecici2" "package/icons/$a.svg"
    sed -E 's/<(path|circle|rect|ellipse|polygon|polyline|line)( |>)/<\1 fill="#212121"\2/g' \
      "$gecici2/package/icons/$a.svg" >"$simgeler/ic_fluent_$a.svg"
  done
  rm -rf "$gecici2"
fi
echo "setup: all present"
