#!/bin/sh
# Configures and builds Tessarin into ./build (programs, tests, benchmarks).
set -eu
cd "$(dirname "$0")/.."
"$(pwd)/scripts/setup.sh"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
