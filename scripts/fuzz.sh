#!/bin/sh
# Fuzzes both workbook readers for SECONDS (default 60): builds the libFuzzer
# harness with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/, and runs it on the seed corpus fuzz/corpus/ (small valid .xls
# and .xlsx files of every writer the tests read). Inputs that grow coverage
# collect in build-fuzz/corpus/; a crashing input is written to
# build-fuzz/findings/ and the script fails. Keep every such input in
# tests/fixtures/crashers/, which the normal test run opens.
#   scripts/fuzz.sh [SECONDS]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}

./scripts/setup.sh

launcher=""
if command -v ccache >/dev/null; then
    launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $launcher \
    -DTESSARIN_BUILD_FUZZERS=ON -DTESSARIN_BUILD_TESTS=OFF -DTESSARIN_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_workbook -j2

mkdir -p build-fuzz/corpus build-fuzz/findings
exec build-fuzz/fuzz/fuzz_workbook -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/findings/ build-fuzz/corpus fuzz/corpus
