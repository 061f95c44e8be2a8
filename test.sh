#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest: once in a
# normal build and once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

echo "== format"
./scripts/check-format.sh

jobs=$(nproc)
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== normal build"
./scripts/build.sh build -DPF_WERROR=ON
(cd build && ctest --output-on-failure --timeout 600 -j"$jobs")

echo "== sanitizer build"
./scripts/build.sh build-asan -DPF_WERROR=ON -DPF_SANITIZE=ON -DPF_BENCH=OFF
(cd build-asan && ctest --output-on-failure --timeout 900 -j"$jobs")
