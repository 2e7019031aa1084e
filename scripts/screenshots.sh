#!/bin/sh
# Makes the README's pictures of the windows again: the demo region and a
# 新高考 demo region in new data folders, the windows drawn under a virtual
# display (xvfb-run), saved as docs/screenshots/*.png.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
data=$(mktemp -d)
gaokao=$(mktemp -d)
trap 'rm -rf "$data" "$gaokao"' EXIT
./build/tessarin-cli --data-dir "$data" demo >/dev/null
./build/tessarin-cli --data-dir "$gaokao" demo --gaokao 3+1+2 >/dev/null
mkdir -p docs/screenshots
xvfb-run -a -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb \
    ./build/tools/tessarin-screenshots "$data" docs/screenshots "$gaokao"
