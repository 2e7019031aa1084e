#!/bin/bash
# Cross-builds Tessarin for 64-bit Windows on Debian 12 and tests it under Wine.
#
#   scripts/windows.sh                 the Windows libraries (once), the programs,
#                                      dist/Tessarin-<version>-win64.zip and -setup.exe
#   scripts/windows.sh --prefix        only the Windows libraries (Qt, SQLCipher, ...)
#   scripts/windows.sh --print-prefix  where they are (or will be) installed
#   scripts/windows.sh --test          every cross-built test executable under Wine
#   scripts/windows.sh --smoke         the installer under Wine: install, use, uninstall
#
# The libraries are built from Debian's own source packages (and the two Qt
# modules kept in third_party/) into ~/.cache/tessarin-win64/<recipe hash>: the
# hash covers the toolchain file and the checksums of every source, so the prefix
# is reused until one of them changes. Each finished step leaves a stamp holding
# the hash of its own commands; a rerun skips the steps whose stamp still matches,
# and a killed ninja build resumes in its build folder under the cache.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${TESSARIN_WIN_CACHE:-$HOME/.cache/tessarin-win64}
SOURCES=$CACHE/sources
TRIPLE=x86_64-w64-mingw32
CC_WIN=$TRIPLE-gcc-posix
CXX_WIN=$TRIPLE-g++-posix
JOBS=${JOBS:-2}

PACKAGES="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix ninja-build nsis wine wine64 tcl dpkg-dev \
xvfb xauth xdotool qt6-base-dev-tools qt6-translations-l10n fonts-wqy-microhei cmake"

# Debian source packages, pinned: their files are checked against
# third_party/windows-sources.sha256 before anything is unpacked.
SOURCE_PACKAGES="zlib=1:1.2.13.dfsg-1 expat=2.5.0-1+deb12u2 libzip=1.7.3-1 libxlsxwriter=1.1.4-2 \
openssl=3.0.20-1~deb12u2 qt6-base=6.4.2+dfsg-10 googletest=1.12.1-0.2"
# Only the upstream tarball of the backported SQLCipher is served; its .dsc is not.
SQLCIPHER_PACKAGE="sqlcipher=4.6.1-2~bpo12+1"

log() { printf '[windows %s] %s\n' "$(date +%H:%M:%S)" "$*"; }
die() { printf 'windows.sh: %s\n' "$*" >&2; exit 1; }

recipe_hash() {
    { cat "$ROOT/cmake/mingw-w64.cmake" "$ROOT/third_party/windows-sources.sha256"
      echo "$SOURCE_PACKAGES $SQLCIPHER_PACKAGE"
      $CXX_WIN --version 2>/dev/null | head -n1; } | sha256sum | cut -c1-16
}

PREFIX=$CACHE/$(recipe_hash)
BUILD=$PREFIX.build

# ---------------------------------------------------------------------------
# Packages and sources

install_packages() {
    local missing="" p
    for p in $PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    [ "$(id -u)" = 0 ] || die "missing packages:$missing; run as root"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}

# A deb-src entry for every deb source this machine already uses: the mirror is
# the machine's own, none is named here.
add_source_entries() {
    local list=/etc/apt/sources.list.d/tessarin-src.sources f
    [ -s "$list" ] && return 0
    [ "$(id -u)" = 0 ] || die "no deb-src entries; run as root once"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ "$f" = "$list" ] && continue
        grep -q '^Types:.*\bdeb\b' "$f" || continue
        sed -e '/^#/d' -e 's/^Types:.*/Types: deb-src/' "$f"
        echo
    done > "$list.new"
    if [ -f /etc/apt/sources.list ]; then
        awk '$1 == "deb" { $1 = "deb-src"; print }' /etc/apt/sources.list > /etc/apt/sources.list.d/tessarin-src.list
    fi
    mv "$list.new" "$list"
    apt-get update -q
}

fetch_sources() {
    mkdir -p "$SOURCES"
    cp -n "$ROOT"/third_party/qt*-everywhere-src-6.4.2.tar.xz "$SOURCES"/
    if ! (cd "$SOURCES" && sha256sum --quiet -c "$ROOT/third_party/windows-sources.sha256" >/dev/null 2>&1); then
        add_source_entries
        log "downloading the source packages"
        (cd "$SOURCES" && apt-get source --download-only $SOURCE_PACKAGES)
        # apt-get fails on the missing .dsc; the tarball it did fetch is checked below.
        (cd "$SOURCES" && apt-get source --download-only "$SQLCIPHER_PACKAGE") || true
    fi
    (cd "$SOURCES" && sha256sum --quiet -c "$ROOT/third_party/windows-sources.sha256") ||
        die "a source file does not match third_party/windows-sources.sha256"
}

# unpack TARBALL DIR: a fresh copy of an upstream tarball in the build folder.
unpack() {
    rm -rf "$BUILD/src/$2"
    mkdir -p "$BUILD/src/$2"
    tar -xf "$SOURCES/$1" -C "$BUILD/src/$2" --strip-components=1
}

# debian_patches DEBIAN_TARBALL DIR [PATTERN]: Debian's patch series (or the
# patches in it matching PATTERN), applied to DIR.
debian_patches() {
    local tmp patch
    tmp=$(mktemp -d)
    tar -xf "$SOURCES/$1" -C "$tmp"
    if [ -f "$tmp/debian/patches/series" ]; then
        grep -v '^[[:space:]]*\(#\|$\)' "$tmp/debian/patches/series" | awk '{ print $1 }' |
        while read -r patch; do
            case "$patch" in ${3:-*}) ;; *) continue ;; esac
            patch -d "$BUILD/src/$2" -p1 --quiet --forward < "$tmp/debian/patches/$patch"
        done
    fi
    rm -rf "$tmp"
}

# licence NAME FILE...: the licence texts shipped with the programs.
licence() {
    local name=$1
    shift
    mkdir -p "$PREFIX/share/licenses/$name"
    cp "$@" "$PREFIX/share/licenses/$name/"
}

# ---------------------------------------------------------------------------
# The steps. Each installs into $PREFIX; run_step skips it when its stamp holds
# the hash of its current commands.

cmake_win() {
    # cmake_win SOURCE BUILD ARGS...: a release build with the prefix's toolchain.
    local src=$1 bld=$2
    shift 2
    cmake -G Ninja -S "$src" -B "$bld" -DCMAKE_TOOLCHAIN_FILE="$PREFIX/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" "$@"
    cmake --build "$bld" -j "$JOBS"
    cmake --install "$bld"
}

step_zlib() {
    unpack zlib_1.2.13.dfsg.orig.tar.bz2 zlib
    debian_patches zlib_1.2.13.dfsg-1.debian.tar.xz zlib
    # zlib's CMake build wants the resource file the Debian tarball leaves out:
    # the library and its import library are made directly.
    local d=$BUILD/src/zlib o=$BUILD/zlib c
    rm -rf "$o" && mkdir -p "$o"
    for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
        uncompr zutil; do
        $CC_WIN -O2 -c "$d/$c.c" -o "$o/$c.o"
    done
    mkdir -p "$PREFIX/bin" "$PREFIX/lib/pkgconfig" "$PREFIX/include"
    $CC_WIN -shared -s -o "$PREFIX/bin/zlib1.dll" "$o"/*.o -Wl,--out-implib,"$PREFIX/lib/libz.dll.a"
    cp "$d/zlib.h" "$d/zconf.h" "$PREFIX/include/"
    cat > "$PREFIX/lib/pkgconfig/zlib.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: zlib
Description: zlib compression library
Version: 1.2.13
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
PC
    licence zlib "$d/LICENSE"
}

step_minizip() {
    # minizip comes with zlib's source (contrib/minizip), as Debian builds it.
    local d=$BUILD/src/zlib/contrib/minizip o=$BUILD/minizip c
    [ -d "$d" ] || step_zlib
    rm -rf "$o" && mkdir -p "$o"
    for c in ioapi unzip zip mztools iowin32; do
        $CC_WIN -O2 -I"$PREFIX/include" -c "$d/$c.c" -o "$o/$c.o"
    done
    $CC_WIN -shared -s -o "$PREFIX/bin/libminizip-1.dll" "$o"/*.o -L"$PREFIX/lib" -lz \
        -Wl,--out-implib,"$PREFIX/lib/libminizip.dll.a"
    mkdir -p "$PREFIX/include/minizip"
    cp "$d"/{ioapi,unzip,zip,mztools,iowin32,crypt}.h "$PREFIX/include/minizip/"
    cat > "$PREFIX/lib/pkgconfig/minizip.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: minizip
Description: zip and unzip on top of zlib
Version: 1.2.13
Requires: zlib
Libs: -L\${libdir} -lminizip
Cflags: -I\${includedir}/minizip
PC
    # minizip carries its licence in its headers (zlib's terms).
    sed -n '1,/\*\//p' "$d/zip.h" > "$BUILD/minizip/LICENSE"
    licence minizip "$BUILD/minizip/LICENSE"
}

step_expat() {
    unpack expat_2.5.0.orig.tar.gz expat
    debian_patches expat_2.5.0-1+deb12u2.debian.tar.xz expat
    # Debian's fixes test "#if XML_DTD == 1", as its autotools build defines it;
    # the CMake header template defines the macro empty.
    sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/; s/^#cmakedefine XML_NS$/#cmakedefine XML_NS 1/' \
        "$BUILD/src/expat/expat/expat_config.h.cmake"
    cmake_win "$BUILD/src/expat/expat" "$BUILD/expat-build" -DEXPAT_BUILD_TOOLS=OFF \
        -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF
    licence expat "$BUILD/src/expat/expat/COPYING"
}

step_libzip() {
    unpack libzip_1.7.3.orig.tar.xz libzip
    debian_patches libzip_1.7.3-1.debian.tar.xz libzip
    cmake_win "$BUILD/src/libzip" "$BUILD/libzip-build" -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
        -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_COMMONCRYPTO=OFF \
        -DENABLE_WINDOWS_CRYPTO=ON
    licence libzip "$BUILD/src/libzip/LICENSE"
}

step_xlsxwriter() {
    unpack libxlsxwriter_1.1.4.orig.tar.gz xlsxwriter
    debian_patches libxlsxwriter_1.1.4-2.debian.tar.xz xlsxwriter
    cmake_win "$BUILD/src/xlsxwriter" "$BUILD/xlsxwriter-build" -DBUILD_SHARED_LIBS=ON \
        -DUSE_SYSTEM_MINIZIP=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
    licence libxlsxwriter "$BUILD/src/xlsxwriter/License.txt"
}

step_openssl() {
    unpack openssl_3.0.20.orig.tar.gz openssl
    debian_patches openssl_3.0.20-1~deb12u2.debian.tar.xz openssl
    # Static: libcrypto goes into SQLCipher's DLL and the programs, nothing else.
    (cd "$BUILD/src/openssl" &&
        ./Configure mingw64 --cross-compile-prefix=$TRIPLE- CC=gcc-posix CXX=g++-posix \
            --prefix="$PREFIX" --libdir=lib no-tests no-shared &&
        make -j "$JOBS" build_libs && make install_dev)
    licence openssl "$BUILD/src/openssl/LICENSE.txt"
}

# Compile-time options of Debian's SQLCipher that change what SQL does: the
# Windows program behaves and writes its files as the Linux one does.
SQLCIPHER_DEFINES="-DSQLITE_HAS_CODEC -DSQLCIPHER_CRYPTO_OPENSSL -DSQLITE_TEMP_STORE=2 -DSQLITE_THREADSAFE=1 \
-DSQLITE_SECURE_DELETE -DSQLITE_DQS=0 -DSQLITE_ENABLE_MATH_FUNCTIONS -DSQLITE_ENABLE_COLUMN_METADATA \
-DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS4 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE -DSQLITE_ENABLE_DBSTAT_VTAB \
-DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_SOUNDEX -DSQLITE_MAX_VARIABLE_NUMBER=32766 -DSQLITE_DEFAULT_PAGE_SIZE=4096"

step_sqlcipher() {
    unpack sqlcipher_4.6.1.orig.tar.gz sqlcipher
    # The amalgamation is generated on this machine: SQLCipher's own cross build
    # runs the helper programs it compiled for Windows.
    local gen=$BUILD/sqlcipher-gen
    rm -rf "$gen" && mkdir -p "$gen"
    (cd "$gen" && "$BUILD/src/sqlcipher/configure" --enable-tempstore=yes --disable-tcl \
        CFLAGS="-DSQLITE_HAS_CODEC -DSQLCIPHER_CRYPTO_OPENSSL" LDFLAGS=-lcrypto >/dev/null &&
        make sqlite3.c >/dev/null)
    # One DLL with OpenSSL's crypto inside; only SQLite's API is exported.
    $CC_WIN -O2 -shared -s $SQLCIPHER_DEFINES -I"$PREFIX/include" -I"$gen" "$gen/sqlite3.c" \
        -o "$PREFIX/bin/libsqlcipher-0.dll" -Wl,--out-implib,"$PREFIX/lib/libsqlcipher.dll.a" \
        -Wl,--exclude-libs,ALL -L"$PREFIX/lib" -lcrypto -lws2_32 -lcrypt32 -luser32 -ladvapi32
    mkdir -p "$PREFIX/include/sqlcipher"
    cp "$gen/sqlite3.h" "$BUILD/src/sqlcipher/src/sqlite3ext.h" "$PREFIX/include/sqlcipher/" 2>/dev/null ||
        cp "$gen/sqlite3.h" "$gen/sqlite3ext.h" "$PREFIX/include/sqlcipher/"
    local version
    version=$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$gen/sqlite3.h")
    cat > "$PREFIX/lib/pkgconfig/sqlcipher.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: SQLCipher
Description: SQLite with encrypted databases
Version: $version
Libs: -L\${libdir} -lsqlcipher
Cflags: -I\${includedir}/sqlcipher -DSQLITE_HAS_CODEC
PC
    licence sqlcipher "$BUILD/src/sqlcipher/LICENSE.md"
}

step_googletest() {
    unpack googletest_1.12.1.orig.tar.gz googletest
    cmake_win "$BUILD/src/googletest" "$BUILD/googletest-build" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
}

step_qtbase() {
    # Debian's upstream tarball with the security fixes from its patch series.
    if [ ! -f "$BUILD/qtbase-build/build.ninja" ]; then
        unpack qt6-base_6.4.2+dfsg.orig.tar.xz qtbase
        debian_patches qt6-base_6.4.2+dfsg-10.debian.tar.xz qtbase 'cve-*'
    fi
    # The Debian tarball has no src/3rdparty/wintab, so no tablet events; the
    # Windows platform plugin needs OpenGL left on (dynamic, its default).
    cmake_win "$BUILD/src/qtbase" "$BUILD/qtbase-build" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
        -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_system_zlib=OFF -DINPUT_openssl=no \
        -DFEATURE_tabletevent=OFF
    mkdir -p "$PREFIX/translations"
    cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$PREFIX/translations/"
    qt_licences qtbase
}

qt_licences() {
    # Qt's licence files sit at the top of each module (LICENSES/ in later releases).
    local f files=()
    for f in "$BUILD/src/$1"/LICENSE* "$BUILD/src/$1"/LICENSES/*; do
        [ -f "$f" ] && files+=("$f")
    done
    [ ${#files[@]} -gt 0 ] || die "no licence files in $1"
    licence "$1" "${files[@]}"
}

qt_module() {
    # qt_module NAME: a Qt module from third_party/, built against the prefix's qtbase.
    if [ ! -f "$BUILD/$1-build/build.ninja" ]; then
        unpack "$1-everywhere-src-6.4.2.tar.xz" "$1"
    fi
    cmake -G Ninja -S "$BUILD/src/$1" -B "$BUILD/$1-build" \
        -DCMAKE_TOOLCHAIN_FILE="$PREFIX/lib/cmake/Qt6/qt.toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    cmake --build "$BUILD/$1-build" -j "$JOBS"
    cmake --install "$BUILD/$1-build"
    qt_licences "$1"
}
step_qtsvg() { qt_module qtsvg; }
step_qtcharts() { qt_module qtcharts; }

STEPS="zlib minizip expat libzip xlsxwriter openssl sqlcipher googletest qtbase qtsvg qtcharts"

run_step() {
    local name=$1 hash stamp=$PREFIX/.stamp-$1 start
    hash=$(declare -f "step_$name" | sha256sum | cut -c1-16)
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$hash" ]; then
        return 0
    fi
    log "building $name"
    start=$(date +%s)
    rm -f "$PREFIX/.complete"
    "step_$name"
    echo "$hash" > "$stamp"
    log "$name done in $(( $(date +%s) - start )) s"
}

build_prefix() {
    [ -f "$PREFIX/.complete" ] && return 0
    install_packages
    fetch_sources
    mkdir -p "$PREFIX" "$BUILD"
    cp "$ROOT/cmake/mingw-w64.cmake" "$PREFIX/mingw-w64.cmake"
    local step
    for step in ${PREFIX_STEPS:-$STEPS}; do
        run_step "$step"
    done
    [ -n "${PREFIX_STEPS:-}" ] && return 0
    touch "$PREFIX/.complete"
    log "prefix complete: $PREFIX"
}

# ---------------------------------------------------------------------------

case "${1:-}" in
    --print-prefix) echo "$PREFIX" ;;
    --prefix) build_prefix ;;
    *)
        [ -n "${1:-}" ] && die "unknown option: $1"
        build_prefix
        ;;
esac
