#!/usr/bin/env bash
# Installs the MinGW-w64 toolchain and Wine, and builds the Windows libraries the program needs
# (ICU, minizip, fmt, GoogleTest, nlohmann-json, Qt with qtsvg, DuckDB's DLL) once per machine
# into a cache outside the clone. Each library's folder is named by its version and a hash of
# its recipe below (and of the toolchain file), so a changed recipe builds anew and an unchanged
# one is reused. Quiet (one line) when all is there. Writes build-win/kutuphaneler.cmake, the
# initial cache that points the Windows build at those folders.
set -euo pipefail
# A step that fails names itself, beside the message of the program that failed.
trap 'echo "${0##*/}: \"$BASH_COMMAND\" failed (exit code $?)" >&2' ERR
shopt -s inherit_errexit
kok="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
onbellek="${ORVANTIS_MINGW_ONBELLEK:-${XDG_CACHE_HOME:-$HOME/.cache}/orvantis-mingw}"
arac_dosyasi="$kok/cmake/mingw-w64.cmake"
is=$(nproc)
mingw=x86_64-w64-mingw32

# DuckDB's version is the Linux build's, read from the one place it is set.
duckdb_surumu="$(sed -nE 's/^DUCKDB_SURUMU=([0-9.]+).*/\1/p' "$kok/scripts/setup.sh" | head -n1)"
duckdb_surumu="${duckdb_surumu:-1.4.4}"
# npm's Windows package of that version: its revision and the checksum of its tarball.
declare -A DUCKDB_WIN_PAKET=(
  [1.4.4]="1.4.4-r.3 cccf41456d0f663c9cfab4f1c6321a80da3c24c22f9ad7ac2b11ac29fa10f5ae"
  [1.5.5]="1.5.5-r.5 6b7233b34ef489427b5b29f79d3db978fef738c7a6cd59ab3de6d06ae40462fe"
)
QT_SURUMU=6.4.2
QTSVG_KAYNAGI="$kok/../shared/third_party/qtsvg-everywhere-src-$QT_SURUMU.tar.xz"

paketler=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev wine64 wine dpkg-dev xz-utils fonts-dejavu-core
)
eksik=()
for p in "${paketler[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || eksik+=("$p")
done
kaynak_listesi=/etc/apt/sources.list.d/orvantis-kaynak.sources
if ((${#eksik[@]})) || [ ! -f "$kaynak_listesi" ]; then
  echo "setup_windows: installing ${eksik[*]:-the source list}"
  # Debian's own sources of the libraries, in a list of its own beside the system's.
  cat >"$kaynak_listesi" <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  if ((${#eksik[@]})); then apt-get install -y -qq --no-install-recommends "${eksik[@]}" >/dev/null; fi
fi

# Fetches Debian's source package $1 and unpacks it, with Debian's patches, into folder $2.
debian_kaynagi() {
  local paket="$1" hedef="$2" indirme
  indirme="$(mktemp -d)"
  chmod 755 "$indirme"
  (cd "$indirme" && apt-get source --download-only -qq "$paket")
  dpkg-source --no-check -x "$indirme"/*.dsc "$hedef"
  rm -rf "$indirme"
}

icu_kur() {
  local on="$1" y="$2"
  debian_kaynagi icu "$y/kaynak"
  # ICU's cross build takes its data tools from a build for this machine.
  mkdir -p "$y/ev" "$y/capraz"
  (cd "$y/ev" && "$y/kaynak/source/configure" --disable-tests --disable-samples --disable-extras \
    && make -j"$is")
  (cd "$y/capraz" && "$y/kaynak/source/configure" --host=$mingw --with-cross-build="$y/ev" \
    --prefix="$on" --disable-tests --disable-samples --disable-extras --disable-icuio \
    --disable-layoutex --disable-tools --enable-shared --disable-static \
    CC=$mingw-gcc-posix CXX=$mingw-g++-posix &&
    make -j"$is" && make install)
}

minizip_kur() {
  local on="$1" y="$2"
  debian_kaynagi minizip "$y/kaynak"
  cat >"$y/kaynak/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(minizip C)
find_package(ZLIB REQUIRED)
add_library(minizip SHARED ioapi.c iowin32.c mztools.c unzip.c zip.c)
target_link_libraries(minizip PRIVATE ZLIB::ZLIB)
install(TARGETS minizip)
install(FILES ioapi.h iowin32.h mztools.h unzip.h zip.h DESTINATION include/minizip)
EOF
  cmake -S "$y/kaynak" -B "$y/yapi" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$arac_dosyasi" -DCMAKE_INSTALL_PREFIX="$on"
  cmake --build "$y/yapi" && cmake --install "$y/yapi"
  mkdir -p "$on/lib/pkgconfig"
  cat >"$on/lib/pkgconfig/minizip.pc" <<EOF
prefix=$on
Name: minizip
Description: zip and unzip through zlib
Version: 1.1
Libs: -L\${prefix}/lib -lminizip
Cflags: -I\${prefix}/include -I\${prefix}/include/minizip
EOF
}

fmt_kur() {
  local on="$1" y="$2"
  debian_kaynagi fmtlib "$y/kaynak"
  cmake -S "$y/kaynak" -B "$y/yapi" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$arac_dosyasi" -DCMAKE_INSTALL_PREFIX="$on" \
    -DFMT_DOC=OFF -DFMT_TEST=OFF -DBUILD_SHARED_LIBS=OFF
  cmake --build "$y/yapi" && cmake --install "$y/yapi"
}

gtest_kur() {
  local on="$1" y="$2"
  debian_kaynagi googletest "$y/kaynak"
  cmake -S "$y/kaynak" -B "$y/yapi" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$arac_dosyasi" -DCMAKE_INSTALL_PREFIX="$on" \
    -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
  cmake --build "$y/yapi" && cmake --install "$y/yapi"
}

json_kur() {
  local on="$1" y="$2"
  debian_kaynagi nlohmann-json3 "$y/kaynak"
  cmake -S "$y/kaynak" -B "$y/yapi" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$arac_dosyasi" \
    -DCMAKE_INSTALL_PREFIX="$on" -DJSON_BuildTests=OFF
  cmake --install "$y/yapi"
}

qt_kur() {
  local on="$1" y="$2" hizlandirici=()
  # ccache where the machine has it; nothing installs it.
  command -v ccache >/dev/null && hizlandirici=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  debian_kaynagi qt6-base "$y/kaynak"
  # The host tools (moc, rcc, uic, ...) are Debian's own Qt of the same version. Debian's source
  # lacks the wintab folder, hence no tablet events.
  cmake -S "$y/kaynak" -B "$y/yapi" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$arac_dosyasi" -DCMAKE_INSTALL_PREFIX="$on" \
    "${hizlandirici[@]}" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_tabletevent=OFF -DFEATURE_sql=OFF \
    -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_icu=OFF -DFEATURE_system_zlib=OFF \
    -DFEATURE_zstd=OFF -DFEATURE_dbus=ON -DFEATURE_dbus_linked=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_doubleconversion=OFF
  cmake --build "$y/yapi" -j"$is"
  cmake --install "$y/yapi"
  tar -xJf "$QTSVG_KAYNAGI" -C "$y"
  cmake -S "$y/qtsvg-everywhere-src-$QT_SURUMU" -B "$y/svg" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$on/lib/cmake/Qt6/qt.toolchain.cmake" -DQT_BUILD_EXAMPLES=OFF \
    -DQT_BUILD_TESTS=OFF
  cmake --build "$y/svg" -j"$is"
  cmake --install "$y/svg"
}

duckdb_kur() {
  local on="$1" y="$2" surum="$3" ozet="$4" tarbol
  tarbol="duckdb-node-bindings-win32-x64-$surum.tgz"
  (cd "$y" && npm pack --loglevel=error "@duckdb/node-bindings-win32-x64@$surum")
  if ! echo "$ozet  $y/$tarbol" | sha256sum -c --status; then
    echo "setup_windows: $tarbol does not match its checksum" >&2
    return 1
  fi
  tar -xzf "$y/$tarbol" -C "$y" package/duckdb.dll package/LICENSE
  mkdir -p "$on/bin" "$on/lib"
  cp "$y/package/duckdb.dll" "$y/package/LICENSE" "$on/bin/"
  # The DLL is built by MSVC; MinGW's linker wants an import library made from its exports: the
  # C API's names, read from the export table (a 64-bit DLL's names carry no decoration to guess,
  # and gendef's guessing takes a quarter of an hour over the C++ exports).
  {
    echo "LIBRARY duckdb.dll"
    echo "EXPORTS"
    $mingw-objdump -p "$y/package/duckdb.dll" | sed -nE 's/^\s*\[ *[0-9]+\] (duckdb_[A-Za-z0-9_]+)$/\1/p'
  } >"$y/duckdb.def"
  $mingw-dlltool -d "$y/duckdb.def" -D duckdb.dll -l "$on/lib/libduckdb.dll.a"
}

# The folder of library $1 (version $2) built with the function $3 and the arguments after it:
# named by a hash of the recipe, the toolchain file and those arguments.
klasor() {
  local ad="$1" surum="$2" islev="$3"
  shift 3
  echo "$onbellek/$ad-$surum-$( (declare -f "$islev"; cat "$arac_dosyasi"; echo "$*") | sha256sum | cut -c1-12)"
}

# Builds library $1 (version $2) with the function $3 unless its folder is there and complete;
# prints the folder.
kur() {
  local ad="$1" surum="$2" islev="$3" on y
  on="$(klasor "$@")"
  shift 3
  if [ ! -f "$on/.tamam" ]; then
    echo "setup_windows: building $ad $surum into $on" >&2
    rm -rf "$on"
    y="$onbellek/yapim-$ad"
    rm -rf "$y"
    mkdir -p "$y" "$on"
    local basla=$SECONDS
    # In a subshell of its own, outside any condition, so that set -e holds inside the recipe;
    # what the tools print goes to a log beside the work folder, shown when the build fails.
    local sonuc
    set +e
    (set -e; "$islev" "$on" "$y" "$@") >"$y.log" 2>&1
    sonuc=$?
    set -e
    if ((sonuc != 0)); then
      {
        echo "setup_windows: building $ad failed; the first errors in its log:"
        grep -m 20 -E 'FAILED: |error:|Error [0-9]+|CMake Error|: not found|No such file' "$y.log" || true
        echo "setup_windows: the end of its log:"
        tail -n 40 "$y.log"
        echo "setup_windows: building $ad failed (its work folder $y and $y.log are kept)"
      } >&2
      return 1
    fi
    rm -rf "$y" "$y.log"
    touch "$on/.tamam"
    echo "setup_windows: $ad took $((SECONDS - basla)) s" >&2
  fi
  echo "$on"
}

mkdir -p "$onbellek"
read -r duckdb_paketi duckdb_ozeti <<<"${DUCKDB_WIN_PAKET[$duckdb_surumu]:-}"
if [ -z "${duckdb_paketi:-}" ]; then
  echo "setup_windows: no Windows DuckDB package is known for $duckdb_surumu" >&2
  exit 1
fi

secim=("$@")
istendi() { ((${#secim[@]} == 0)) || [[ " ${secim[*]} " == *" $1 "* ]]; }
# Runs $1 (kur: builds or finds; klasor: only names) for the library named $2 and prints its
# folder.
kutuphane() {
  case "$2" in
    qt) "$1" qt "$QT_SURUMU" qt_kur ;;
    icu) "$1" icu 72.1 icu_kur ;;
    minizip) "$1" minizip 1.1 minizip_kur ;;
    fmt) "$1" fmt 9.1.0 fmt_kur ;;
    gtest) "$1" gtest 1.12.1 gtest_kur ;;
    json) "$1" json 3.11.2 json_kur ;;
    duckdb) "$1" duckdb "$duckdb_surumu" duckdb_kur "$duckdb_paketi" "$duckdb_ozeti" ;;
  esac
}
# Before the first build, one line on the caller's screen: descriptor 3 where the caller opened
# it (scripts/test.sh keeps the rest in a log), otherwise standard error.
eksikler=()
for ad in qt icu minizip fmt gtest json duckdb; do
  if istendi "$ad" && [ ! -f "$(kutuphane klasor "$ad")/.tamam" ]; then eksikler+=("$ad"); fi
done
if ((${#eksikler[@]})); then
  duyuru="setup_windows: building the Windows libraries (${eksikler[*]}) into $onbellek, once per machine"
  # Qt and ICU are the long ones.
  [[ " ${eksikler[*]} " == *" qt "* || " ${eksikler[*]} " == *" icu "* ]] &&
    duyuru+="; this takes 20 to 40 minutes on 8 cores"
  if { : >&3; } 2>/dev/null; then echo "$duyuru" >&3; else echo "$duyuru" >&2; fi
fi
# Qt takes longest: the other libraries build beside it, in a second process. Neither runs
# inside a condition, so that set -e holds in the recipes.
yan=()
for ad in icu minizip fmt gtest json duckdb; do istendi "$ad" && yan+=("$ad"); done
yan_is=""
if istendi qt && ((${#yan[@]})); then
  (for ad in "${yan[@]}"; do kutuphane kur "$ad" >/dev/null; done) &
  yan_is=$!
fi
onekler=()
for ad in qt icu minizip fmt gtest json duckdb; do
  istendi "$ad" || continue
  if [ "$ad" = icu ] && [ -n "$yan_is" ]; then
    yan_sonuc=0
    wait "$yan_is" || yan_sonuc=$?
    ((yan_sonuc == 0)) || exit "$yan_sonuc"
  fi
  on="$(kutuphane kur "$ad")"
  onekler+=("$on")
done
((${#secim[@]} == 0)) || exit 0

mkdir -p "$kok/build-win"
liste="$(IFS=';'; echo "${onekler[*]}")"  # a CMake list
{
  echo "set(ORVANTIS_MINGW_ONEKLER \"$liste\" CACHE STRING \"\")"
  echo "set(CMAKE_PREFIX_PATH \"$liste\" CACHE STRING \"\")"
  echo "set(QT_HOST_PATH /usr CACHE PATH \"\")"
  echo "set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH \"\")"
} >"$kok/build-win/kutuphaneler.cmake.yeni"
if cmp -s "$kok/build-win/kutuphaneler.cmake.yeni" "$kok/build-win/kutuphaneler.cmake"; then
  rm "$kok/build-win/kutuphaneler.cmake.yeni"
else
  mv "$kok/build-win/kutuphaneler.cmake.yeni" "$kok/build-win/kutuphaneler.cmake"
  # Other libraries: the build's cache, which keeps what it found, starts afresh.
  rm -f "$kok/build-win/CMakeCache.txt"
fi
echo "setup_windows: all present"
