#!/bin/sh
# Installs what building and testing Tessarin needs on Debian 12.
# Idempotent: when everything is present it returns at once.
set -eu

PACKAGES="build-essential cmake pkg-config qt6-base-dev libqt6opengl6-dev qt6-charts-dev \
fonts-wqy-microhei libxlsxwriter-dev libminizip-dev libzip-dev libexpat1-dev libssl-dev \
libqt6svg6 libgtest-dev xvfb xauth"
# Qt's own Chinese texts for the standard buttons and file dialogs (qtbase_zh_CN).
PACKAGES="$PACKAGES qt6-translations-l10n"
# Charts saved as SVG; the report tests read the PDF back with pdftotext and pdffonts.
PACKAGES="$PACKAGES qt6-svg-dev poppler-utils"
# The fuzzer (scripts/fuzz.sh): clang with its libFuzzer and sanitizer runtimes.
PACKAGES="$PACKAGES clang libclang-rt-14-dev"
# What the export benchmark compares with (bench/export_all_pandas.py).
PACKAGES="$PACKAGES python3-pandas python3-xlsxwriter"
BACKPORTS_PACKAGES="libsqlcipher-dev sqlcipher"
# SQLCipher 4.6 (SQLite 3.46): window functions, DROP COLUMN, CHECK with length().
MIN_SQLCIPHER="4.6"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done

sqlcipher_ok() {
    v=$(dpkg-query -W -f='${Version}' libsqlcipher-dev 2>/dev/null || true)
    [ -n "$v" ] && dpkg --compare-versions "$v" ge "$MIN_SQLCIPHER" && command -v sqlcipher >/dev/null
}

if [ -z "$missing" ] && sqlcipher_ok; then
    exit 0
fi

if [ "$(id -u)" != 0 ]; then
    echo "setup: missing packages:$missing libsqlcipher-dev>=$MIN_SQLCIPHER; run as root" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive

# Add bookworm-backports from the mirror this machine already uses; no host is named here.
BACKPORTS_SOURCE=/etc/apt/sources.list.d/tessarin-backports.sources
if ! grep -rqs "bookworm-backports" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    uris=""
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        # URIs of the first stanza that carries the plain bookworm suite.
        uris=$(awk '
            /^[[:space:]]*$/ { if (suite && u != "") { print u; exit } ; suite=0; u=""; next }
            /^URIs:/ { u=$0; sub(/^URIs:[[:space:]]*/, "", u) }
            /^Suites:/ { if ($0 ~ /[[:space:]]bookworm([[:space:]]|$)/) suite=1 }
            END { if (suite && u != "") print u }
        ' /etc/apt/sources.list.d/debian.sources | head -n1)
    fi
    if [ -z "$uris" ] && [ -f /etc/apt/sources.list ]; then
        uris=$(awk '$1=="deb" && $3=="bookworm" { for (i=2;i<=NF;i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)
    fi
    if [ -z "$uris" ]; then
        echo "setup: cannot find this machine's Debian bookworm source to add bookworm-backports" >&2
        exit 1
    fi
    cat > "$BACKPORTS_SOURCE" <<SRC
Types: deb
URIs: $uris
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
fi

apt-get update -q
apt-get install -y -q --no-install-recommends $PACKAGES
apt-get install -y -q --no-install-recommends -t bookworm-backports $BACKPORTS_PACKAGES
sqlcipher_ok || { echo "setup: libsqlcipher-dev $MIN_SQLCIPHER or newer is not available" >&2; exit 1; }
