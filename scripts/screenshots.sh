#!/bin/sh
# Makes the README's pictures of the windows again: the demo region in a new
# data folder, the windows drawn under a virtual display (xvfb-run), saved as
# docs/screenshots/*.png.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
./build/tessarin-cli --data-dir "$data" demo >/dev/null
mkdir -p docs/screenshots
xvfb-run -a -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb \
    ./build/tools/tessarin-screenshots "$data" docs/screenshots
