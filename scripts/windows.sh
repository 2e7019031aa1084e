#!/bin/bash
# Cross-builds Tessarin for 64-bit Windows on Debian 12 and tests it under Wine.
#
#   scripts/windows.sh                 the Windows libraries (once), the programs,
#                                      dist/Tessarin-<version>-win64.zip and -setup.exe
#   scripts/windows.sh --prefix        only the Windows libraries (Qt, SQLCipher, ...)
#   scripts/windows.sh --print-prefix  where they are (or will be) installed
#   scripts/windows.sh --test          every cross-built test executable under Wine
#   scripts/windows.sh --smoke         the installer under Wine: install, use, uninstall; what the
#                                      Windows programs wrote and drew against the Linux programs'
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
xvfb xauth xdotool qt6-base-dev-tools qt6-translations-l10n fonts-wqy-microhei cmake libssl-dev patch zip \
python3 python3-pil poppler-utils file e2fsprogs"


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
      { $CXX_WIN --version 2>/dev/null || echo "no $CXX_WIN yet"; } | head -n1; } | sha256sum | cut -c1-16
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
# the machine's own, none is named here. Written again whenever the deb sources
# changed since (setup.sh adds bookworm-backports, where SQLCipher 4.6 lies).
add_source_entries() {
    local list=/etc/apt/sources.list.d/tessarin-src.sources f
    [ "$(id -u)" = 0 ] || { [ -s "$list" ] && return 0; die "no deb-src entries; run as root once"; }
    for f in /etc/apt/sources.list.d/*.sources; do
        [ "$f" = "$list" ] && continue
        grep -q '^Types:.*\bdeb\b' "$f" || continue
        sed -e '/^#/d' -e 's/^Types:.*/Types: deb-src/' "$f"
        echo
    done > "$list.new"
    if [ -f /etc/apt/sources.list ]; then
        awk '$1 == "deb" { $1 = "deb-src"; print }' /etc/apt/sources.list > /etc/apt/sources.list.d/tessarin-src.list
    fi
    if cmp -s "$list.new" "$list"; then
        rm -f "$list.new"
        return 0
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
    # OpenSSL builds in its source folder; an interrupted build goes on there.
    if [ ! -f "$BUILD/src/openssl/Makefile" ]; then
        unpack openssl_3.0.20.orig.tar.gz openssl
        debian_patches openssl_3.0.20-1~deb12u2.debian.tar.xz openssl
        # Static: libcrypto goes into SQLCipher's DLL and the programs, nothing else.
        (cd "$BUILD/src/openssl" &&
            ./Configure mingw64 --cross-compile-prefix=$TRIPLE- CC=gcc-posix CXX=g++-posix \
                --prefix="$PREFIX" --libdir=lib no-tests no-shared)
    fi
    (cd "$BUILD/src/openssl" && make -j "$JOBS" build_libs && make install_dev)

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
    # qtbase keeps its zlib inside Qt6Core, but the prefix's own zlib.h comes
    # first on the include path here, so what includes it links that zlib.
    cmake -G Ninja -S "$BUILD/src/$1" -B "$BUILD/$1-build" \
        -DCMAKE_TOOLCHAIN_FILE="$PREFIX/lib/cmake/Qt6/qt.toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DCMAKE_CXX_STANDARD_LIBRARIES="$PREFIX/lib/libz.dll.a"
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
    # The Linux build's packages first: its host Qt serves as QT_HOST_PATH, and
    # setup adds bookworm-backports, whose SQLCipher source is fetched below.
    "$ROOT/scripts/setup.sh"
    install_packages
    # The hash names the compiler's version, which a first run has only now.
    PREFIX=$CACHE/$(recipe_hash)
    BUILD=$PREFIX.build
    [ -f "$PREFIX/.complete" ] && return 0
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
# The programs, their folder, the zip and the installer

BUILD_WIN=${TESSARIN_WIN_BUILD:-$ROOT/build-win}
GCC_RUNTIME=/usr/lib/gcc/$TRIPLE/12-posix
MINGW_RUNTIME=/usr/$TRIPLE/lib
VERSION=$(sed -n 's/^project(Tessarin VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")
STAGE=$ROOT/dist/Tessarin-$VERSION-win64
# The Qt plugins the programs load: the Windows platform and style, the
# offscreen platform the command-line program draws its charts on, SVG icons
# and the image formats of the pictures it reads and writes.
QT_PLUGINS="platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll
imageformats/qsvg.dll imageformats/qjpeg.dll imageformats/qico.dll imageformats/qgif.dll iconengines/qsvgicon.dll"

require_prefix() {
    [ -f "$PREFIX/.complete" ] || die "the Windows prefix is not complete ($PREFIX): run scripts/windows.sh --prefix"
}

build_programs() {
    require_prefix
    log "building Tessarin for Windows in $BUILD_WIN"
    cmake -G Ninja -S "$ROOT" -B "$BUILD_WIN" -DCMAKE_TOOLCHAIN_FILE="$PREFIX/lib/cmake/Qt6/qt.toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DTESSARIN_BUILD_BENCH=OFF -DTESSARIN_BUILD_TESTS="${WINDOWS_TESTS:-ON}"
    cmake --build "$BUILD_WIN" -j "$JOBS"
}

# The DLLs a Windows binary imports that this build provides (Qt, the
# libraries of the prefix, the mingw runtime), and theirs in turn; the system's
# own DLLs are left to Windows.
find_dll() {
    local dir
    for dir in "$PREFIX/bin" "$GCC_RUNTIME" "$MINGW_RUNTIME"; do
        [ -f "$dir/$1" ] && { echo "$dir/$1"; return 0; }
    done
    return 1
}

copy_dependencies() {
    local queue=("$@") file dll found
    declare -A seen=()
    while [ ${#queue[@]} -gt 0 ]; do
        file=${queue[0]}
        queue=("${queue[@]:1}")
        for dll in $($TRIPLE-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
            [ -n "${seen[${dll,,}]:-}" ] && continue
            seen[${dll,,}]=1
            found=$(find_dll "$dll") || continue
            cp "$found" "$STAGE/$dll"
            queue+=("$found")
        done
    done
}

stage_programs() {
    require_prefix
    log "staging $STAGE"
    rm -rf "$STAGE"
    cmake --install "$BUILD_WIN" --prefix "$STAGE"
    local plugin
    for plugin in $QT_PLUGINS; do
        [ -f "$PREFIX/plugins/$plugin" ] || die "Qt plugin missing from the prefix: $plugin"
        mkdir -p "$STAGE/$(dirname "$plugin")"
        cp "$PREFIX/plugins/$plugin" "$STAGE/$plugin"
    done
    copy_dependencies "$STAGE"/*.exe "$STAGE"/*/*.dll
    mkdir -p "$STAGE/translations"
    cp "$PREFIX/translations/qtbase_zh_CN.qm" "$STAGE/translations/"
    # Qt looks for its plugins and translations beside the program.
    printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' > "$STAGE/qt.conf"
    mkdir -p "$STAGE/licenses"
    cp -r "$PREFIX/share/licenses/." "$STAGE/licenses/"
    mkdir -p "$STAGE/licenses/mingw-w64-runtime"
    cp /usr/share/doc/mingw-w64-common/copyright "$STAGE/licenses/mingw-w64-runtime/winpthreads-copyright.txt"
    cp /usr/share/doc/gcc-mingw-w64-base/copyright "$STAGE/licenses/mingw-w64-runtime/gcc-copyright.txt"
    # The reports' and pictures' font travels with the programs, with its licence.
    [ -f "$STAGE/fonts/wqy-microhei.ttc" ] && [ -f "$STAGE/licenses/wqy-microhei/copyright" ] ||
        die "the font or its licence is missing from $STAGE"
    find "$STAGE" -name '*.exe' -o -name '*.dll' | xargs $TRIPLE-strip --strip-unneeded
    # Nothing of Linux in the folder.
    if find "$STAGE" -type f -exec file {} + | grep -E ': *ELF'; then
        die "a Linux file in $STAGE"
    fi
}

# The installer's file lists: what it puts in the program folder, and exactly
# that again for the uninstaller, which leaves everything else alone.
nsis_lists() {
    local files=$1 unfiles=$2 dir rel f
    : > "$files"
    : > "$unfiles"
    while IFS= read -r dir; do
        rel=${dir#"$STAGE"}
        rel=${rel#/}
        printf 'SetOutPath "$INSTDIR%s"\n' "${rel:+\\${rel//\//\\}}" >> "$files"
        for f in "$dir"/*; do
            [ -f "$f" ] || continue
            printf 'File "%s"\n' "$f" >> "$files"
            printf 'Delete "$INSTDIR%s\\%s"\n' "${rel:+\\${rel//\//\\}}" "$(basename "$f")" >> "$unfiles"
        done
    done < <(find "$STAGE" -type d | sort)
    # Folders deepest first, each removed only when empty.
    find "$STAGE" -mindepth 1 -type d | sort -r | while IFS= read -r dir; do
        rel=${dir#"$STAGE"/}
        printf 'RMDir "$INSTDIR\\%s"\n' "${rel//\//\\}" >> "$unfiles"
    done
}

package() {
    local zip=$ROOT/dist/Tessarin-$VERSION-win64.zip setup=$ROOT/dist/Tessarin-$VERSION-win64-setup.exe
    rm -f "$zip" "$setup"
    (cd "$ROOT/dist" && zip -q -r -X "$zip" "$(basename "$STAGE")")
    local quad=$VERSION
    while [ "$(tr -cd . <<< "$quad" | wc -c)" -lt 3 ]; do quad=$quad.0; done
    local lists
    lists=$(mktemp -d)
    nsis_lists "$lists/files.nsh" "$lists/unfiles.nsh"
    makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$VERSION" -DVERSION_QUAD="$quad" -DSTAGE="$STAGE" \
        -DFILES="$lists/files.nsh" -DUNFILES="$lists/unfiles.nsh" -DOUTFILE="$setup" \
        -DICON="$BUILD_WIN/tessarin.ico" "$ROOT/installer/tessarin.nsi"
    rm -rf "$lists"
    log "$(du -h "$setup" | cut -f1) $setup"
    log "$(du -h "$zip" | cut -f1) $zip"
}

# ---------------------------------------------------------------------------
# Wine: a throwaway prefix with a Chinese font, on a virtual screen

winpath() { printf 'Z:%s' "${1//\//\\}"; }

WINE_PREFIX_DIR=""
XVFB_PID=""
wine_cleanup() {
    if [ -n "$WINE_PREFIX_DIR" ]; then
        WINEPREFIX=$WINE_PREFIX_DIR wineserver -k 2>/dev/null || true
        rm -rf "$WINE_PREFIX_DIR"
    fi
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
}

wine_start() {
    WINE_PREFIX_DIR=$(mktemp -d /tmp/tessarin-wine.XXXXXX)
    trap wine_cleanup EXIT
    # No Mono or Gecko prompts, and no menu entries written into this machine's own desktop.
    export WINEPREFIX=$WINE_PREFIX_DIR WINEARCH=win64 WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

    local n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    log "Wine prefix $WINEPREFIX on display $DISPLAY"
    wine wineboot -i >/dev/null 2>&1
    wineserver -w
    WINE_USER_DIR=$WINEPREFIX/drive_c/users/$(id -un)
    # Wine links the user's Desktop, Documents and the like to the home folder:
    # the throwaway prefix gets folders of its own, so that nothing lands outside it.
    local link
    for link in "$WINE_USER_DIR"/*; do
        if [ -L "$link" ]; then
            rm "$link"
            mkdir "$link"
        fi
    done

    # A Chinese font, as a Chinese Windows has: Wine reads its Fonts folder when it starts.
    cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$WINEPREFIX/drive_c/windows/Fonts/"
    # A crash prints its backtrace and ends the program instead of waiting on a dialog.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wine_restart
}

# A Wine server that stays up between the programs spares each its start.
wine_restart() {
    wineserver -k 2>/dev/null || true
    wineserver -w
    wineserver -p
}



run_tests() {
    require_prefix
    [ -d "$BUILD_WIN/tests" ] || die "no cross-built tests in $BUILD_WIN: run scripts/windows.sh first"
    wine_start
    export WINEPATH="$(winpath "$PREFIX/bin");$(winpath "$GCC_RUNTIME");$(winpath "$MINGW_RUNTIME")"
    export QT_PLUGIN_PATH=$(winpath "$PREFIX/plugins") QT_QPA_PLATFORM=offscreen
    export TESSARIN_CLI=$BUILD_WIN/tessarin-cli.exe TESSARIN_SOURCE_DIR=$ROOT
    local logs=$BUILD_WIN/wine-tests passed=0 failed=0 failures="" test name start rc
    rm -rf "$logs" && mkdir -p "$logs"
    for test in "$BUILD_WIN"/tests/*_test.exe; do
        name=$(basename "$test" .exe)
        start=$(date +%s)
        rc=0
        (cd "$logs" && timeout "${TEST_TIMEOUT:-300}" wine "$test" > "$logs/$name.log" 2>&1) || rc=$?
        if [ $rc = 0 ]; then
            passed=$((passed + 1))
            log "passed $name ($(( $(date +%s) - start )) s)"
        else
            failed=$((failed + 1))
            failures="$failures $name"
            # Status 124: the process had not ended when the time was up.
            log "FAILED $name ($(( $(date +%s) - start )) s, exit status $rc): $logs/$name.log"
            wine_restart
        fi
    done
    echo "Windows tests under Wine: $passed passed, $failed failed${failures:+ (failed:$failures)}"
    [ "$failed" = 0 ]
}

# ---------------------------------------------------------------------------
# The installer under Wine, used as an office would

# Result tables compared between the Windows and the Linux program; Yhb holds
# salted password hashes and differs by design.
SMOKE_TABLES="Kmszb Bjxxb Fszb Pllyfb Xllyfb Bllyfb Jllyfb Xcprsb Bcprsb Xzfsjfb Bzfsjfb Zfmcb Zffdfsb \
Zffdfstjb Sxfsb Sxtjb Fdxsb Ljsb Kscdb Zlcsb Pzlfxb Xzlfxb Bzlfxb Bzfb Grjtb Xjtb Bjtb Wppb \
Xtszb Sjfxb Xtfxb Xtdwb Xxfxb Zsdfxb Xtjcb"
SMOKE_SEED=2026

# smoke_session RUN DIR SUFFIX: the office's session in DIR, RUN being the
# command that starts tessarin-cli (Windows or Linux); the result tables are
# dumped into DIR/dumps, the workbooks land in DIR.
smoke_session() {
    local run=$1 dir=$2 native=$3
    $run --data-dir "$dir" init
    $run --data-dir "$dir" demo --seed $SMOKE_SEED --students 3000
    $run --data-dir "$dir" archive 期中
    $run --data-dir "$dir" analyze
    $run --data-dir "$dir" report "$dir${native}质量分析报告.pdf"
    $run --data-dir "$dir" export-all "$dir${native}导出"
    $run --data-dir "$dir" school-packages "$dir${native}成绩包"
    $run --data-dir "$dir" chart-pictures "$dir${native}图片"
    $run --data-dir "$dir" archive 期末
    $run --data-dir "$dir" compare 期中
}

win_cli() { wine "$SMOKE_CLI" "$@"; }

# compare_drawn reports|pictures LINUX WINDOWS: scripts/compare_drawn.py, run by
# Debian's own Python, where python3-pil is installed.
compare_drawn() { /usr/bin/python3 "$ROOT/scripts/compare_drawn.py" "$@"; }

# Cells of every sheet of each workbook below one folder against the other's.
compare_workbooks() {
    python3 - "$1" "$2" <<'PY'
import pathlib, re, sys, zipfile, xml.etree.ElementTree as ET
NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
def cells(path):
    out = {}
    with zipfile.ZipFile(path) as z:
        shared = []
        if "xl/sharedStrings.xml" in z.namelist():
            for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS):
                shared.append("".join(t.text or "" for t in si.iter("{%s}t" % NS["m"])))
        for name in sorted(n for n in z.namelist() if re.match(r"xl/worksheets/sheet\d+\.xml$", n)):
            for c in ET.fromstring(z.read(name)).iter("{%s}c" % NS["m"]):
                v = c.find("m:v", NS)
                text = "".join(t.text or "" for t in c.iter("{%s}t" % NS["m"])) if v is None else v.text
                if c.get("t") == "s":
                    text = shared[int(text)]
                out[(name, c.get("r"))] = text
    return out
a, b = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
books = sorted(p.relative_to(a) for p in a.rglob("*.xlsx"))
if not books or books != sorted(p.relative_to(b) for p in b.rglob("*.xlsx")):
    sys.exit("the workbooks differ in name or number: %s" % books)
bad = [str(p) for p in books if cells(a / p) != cells(b / p)]
if bad:
    sys.exit("cells differ in: " + ", ".join(bad))
print("%d workbooks hold the same cells" % len(books))
PY
}

# smoke_window_report DIR: the report the report window writes, the desktop
# program's own path, drawn by the GUI test that drives the window: on Linux
# offscreen, under Wine through the platform the desktop program starts with.
# The two reports must hold the same pages and words, their font embedded.
smoke_window_report() {
    local out=$1 linux_test=$ROOT/build/tests/gui_charts_test win_test=$BUILD_WIN/tests/gui_charts_test.exe
    local filter=--gtest_filter=ChartWindowTest.ReportWindowWritesTheChosenReport
    [ -f "$win_test" ] || { echo "no $win_test: run scripts/windows.sh first"; return 1; }
    [ -x "$linux_test" ] || cmake --build "$ROOT/build" -j "$JOBS" --target gui_charts_test
    mkdir -p "$out/linux" "$out/windows"
    TESSARIN_KEEP_WINDOW_REPORT="$out/linux/报告.pdf" QT_QPA_PLATFORM=offscreen "$linux_test" "$filter" \
        > "$out/linux.log" 2>&1 || { cat "$out/linux.log"; return 1; }
    (
        export WINEPATH="$(winpath "$PREFIX/bin");$(winpath "$GCC_RUNTIME");$(winpath "$MINGW_RUNTIME")"
        export QT_PLUGIN_PATH=$(winpath "$PREFIX/plugins") QT_QPA_PLATFORM=windows:fontengine=freetype
        export TESSARIN_KEEP_WINDOW_REPORT=$(winpath "$out/windows/报告.pdf")
        cd "$out" && timeout 300 wine "$win_test" "$filter" > "$out/windows.log" 2>&1
    ) || { cat "$out/windows.log"; return 1; }
    compare_drawn reports "$out/linux" "$out/windows"
}

smoke() {
    local setup=$ROOT/dist/Tessarin-$VERSION-win64-setup.exe linux_cli=$ROOT/build/tessarin-cli
    [ -f "$setup" ] || die "no installer: run scripts/windows.sh first"
    if [ ! -x "$linux_cli" ]; then
        cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
        cmake --build "$ROOT/build" -j "$JOBS" --target tessarin-cli
    fi
    wine_start
    # "wineserver -w" below waits for the programs an installer leaves running:
    # that needs a server which ends with them, not the persistent one.
    wineserver -k 2>/dev/null || true
    wineserver -w
    local c=$WINEPREFIX/drive_c appdata=$WINE_USER_DIR/AppData/Local failures=0
    check() { if eval "$2"; then log "ok: $1"; else log "FAILED: $1"; failures=$((failures + 1)); fi; }

    # For every user, into Program Files: the data goes to %LOCALAPPDATA%\Tessarin.
    wine "$setup" /S /AllUsers; wineserver -w
    local pf="$c/Program Files/Tessarin"
    check "all users: installed into Program Files" '[ -f "$pf/tessarin.exe" ] && [ -f "$pf/tessarin-cli.exe" ]'
    check "all users: listed in Apps & features" \
        'wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarin" /v DisplayName >/dev/null 2>&1'
    check "all users: desktop shortcut" '[ -n "$(find "$c/users" -name "Tessarin 成绩统计分析.lnk" -path "*Desktop*" | head -n1)" ]'
    # Wine grants every write; an immutable folder plays the part of Program Files' access list.
    local locked=0
    chattr +i "$pf" 2>/dev/null && locked=1
    SMOKE_CLI="C:\\Program Files\\Tessarin\\tessarin-cli.exe"
    win_cli init
    if [ $locked = 1 ]; then
        check "all users: data.dat in %LOCALAPPDATA%\\Tessarin" '[ -f "$appdata/Tessarin/data.dat" ]'
        chattr -i "$pf"
    else
        log "note: no immutable folders here, so Program Files stays writable under Wine; data.dat went to: " \
            "$(find "$c" -name data.dat | head -n1)"
    fi
    wine "$pf/uninstall.exe" /S; wineserver -w; sleep 2; wineserver -w
    check "all users: uninstalled" '[ ! -f "$pf/tessarin.exe" ]'
    check "all users: the data stays" '[ -f "$appdata/Tessarin/data.dat" ] || [ $locked = 0 ]'

    # For the current user, the default without administrator rights.
    wine "$setup" /S /CurrentUser; wineserver -w
    local pu="$appdata/Programs/Tessarin"
    check "current user: installed into %LOCALAPPDATA%\\Programs\\Tessarin" '[ -f "$pu/tessarin-cli.exe" ]'
    check "current user: listed in Apps & features" \
        'wine reg query "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarin" /v DisplayName >/dev/null 2>&1'
    SMOKE_CLI="C:\\users\\$(id -un)\\AppData\\Local\\Programs\\Tessarin\\tessarin-cli.exe"
    win_cli init
    check "current user: data.dat beside the program" '[ -f "$pu/data.dat" ]'
    check "current user: the font beside the program, with its licence" \
        'cmp -s "$pu/fonts/wqy-microhei.ttc" /usr/share/fonts/truetype/wqy/wqy-microhei.ttc &&
         [ -f "$pu/licenses/wqy-microhei/LICENSE-Apache-2.0" ]'
    check "current user: desktop and Start-menu shortcuts" \
        '[ -f "$WINE_USER_DIR/Desktop/Tessarin 成绩统计分析.lnk" ] &&
         [ -n "$(find "$WINE_USER_DIR/AppData" -name "Tessarin 成绩统计分析.lnk" | head -n1)" ]'


    # The office's session in a folder named in Chinese with spaces, on both systems.
    local wdir="$c/用户 数据/2026年 期末" ldir
    ldir=$(mktemp -d /tmp/tessarin-linux-smoke.XXXXXX)/"2026年 期末"
    mkdir -p "$wdir" "$ldir"
    mkdir -p "$wdir/导出" "$wdir/成绩包" "$wdir/图片" "$ldir/导出" "$ldir/成绩包" "$ldir/图片"
    local start
    start=$(date +%s)
    check "Windows session" 'smoke_session win_cli "C:\\用户 数据\\2026年 期末" "\\" > "$wdir.log" 2>&1'
    log "Windows session took $(( $(date +%s) - start )) s"
    check "Linux session" 'smoke_session "$linux_cli" "$ldir" / > "$ldir.log" 2>&1'
    local table same=0 differ=""
    mkdir -p "$wdir/dumps" "$ldir/dumps"
    for table in $SMOKE_TABLES; do
        "$linux_cli" --data-dir "$ldir" dump "$table" > "$ldir/dumps/$table.csv" 2>/dev/null || continue
        win_cli --data-dir "C:\\用户 数据\\2026年 期末" dump "$table" > "$wdir/dumps/$table.csv" 2>/dev/null
        if cmp -s "$ldir/dumps/$table.csv" "$wdir/dumps/$table.csv"; then
            same=$((same + 1))
        else
            differ="$differ $table"
        fi
    done
    check "result tables byte for byte ($same the same${differ:+; differ:$differ})" '[ -z "$differ" ] && [ $same -gt 0 ]'
    # What the Windows program drew, read with the Linux tools against what the
    # Linux program drew: the same pages and words in the font the program
    # carries, embedded; pictures of the same size, nearly the same pixels.
    local reports
    reports=$(mktemp -d /tmp/tessarin-reports.XXXXXX)
    mkdir -p "$reports/linux" "$reports/windows"
    cp "$ldir/质量分析报告.pdf" "$reports/linux/"
    cp "$wdir/质量分析报告.pdf" "$reports/windows/"
    check "report: the Linux report's pages and words, its font embedded" \
        'compare_drawn reports "$reports/linux" "$reports/windows"'
    rm -rf "$reports"
    check "school packages: the Linux reports' pages and words, their font embedded" \
        'compare_drawn reports "$ldir/成绩包" "$wdir/成绩包"'
    check "chart pictures: the Linux pictures' sizes and pixels" 'compare_drawn pictures "$ldir/图片" "$wdir/图片"'
    local window_reports
    window_reports=$(mktemp -d /tmp/tessarin-window-report.XXXXXX)
    check "report window: the Linux window's report's pages and words, its font embedded" \
        'smoke_window_report "$window_reports"'
    rm -rf "$window_reports"
    if [ -n "$(find "$ldir/成绩包" -name '*.png' | head -n1)" ]; then
        check "school packages' pictures: the Linux pictures' sizes and pixels" \
            'compare_drawn pictures "$ldir/成绩包" "$wdir/成绩包"'
    fi
    # One data.dat for both systems: each program reads the file the other wrote.
    local swap
    swap=$(mktemp -d /tmp/tessarin-swap.XXXXXX)
    mkdir -p "$swap/linux" "$c/交换"
    cp "$wdir/data.dat" "$swap/linux/data.dat"
    cp "$ldir/data.dat" "$c/交换/data.dat"
    check "the Windows data.dat opens on Linux" \
        '"$linux_cli" --data-dir "$swap/linux" dump Zfmcb | cmp -s - "$ldir/dumps/Zfmcb.csv"'
    check "the Linux data.dat opens on Windows" \
        'win_cli --data-dir "C:\\交换" dump Zfmcb | cmp -s - "$ldir/dumps/Zfmcb.csv"'
    rm -rf "$swap"

    check "exported workbooks hold the same cells" 'compare_workbooks "$ldir/导出" "$wdir/导出"'
    check "school packages hold the same cells" 'compare_workbooks "$ldir/成绩包" "$wdir/成绩包"'

    wine "$pu/uninstall.exe" /S; wineserver -w; sleep 2; wineserver -w
    check "current user: uninstalled, shortcuts gone" '[ ! -f "$pu/tessarin.exe" ] && [ ! -f "$pu/Qt6Core.dll" ] &&
        [ ! -e "$WINE_USER_DIR/Desktop/Tessarin 成绩统计分析.lnk" ]'

    check "current user: the data beside the program stays" '[ -f "$pu/data.dat" ]'
    check "current user: no longer listed" \
        '! wine reg query "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessarin" >/dev/null 2>&1'
    check "the session's folder stays" '[ -f "$wdir/data.dat" ]'
    echo "Installer smoke test under Wine: $failures failed"
    [ "$failures" = 0 ]
}

# ---------------------------------------------------------------------------

case "${1:-}" in
    --print-prefix) echo "$PREFIX" ;;
    --prefix) build_prefix ;;
    --test) run_tests ;;
    --smoke) smoke ;;
    "")
        build_prefix
        build_programs
        stage_programs
        package
        ;;
    *) die "unknown option: $1" ;;
esac
