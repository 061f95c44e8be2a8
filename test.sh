#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest: once in a
# normal build and once more under AddressSanitizer and UndefinedBehaviorSanitizer;
# the tests of the code that runs on worker threads (label "threads": gallery,
# imaging, app) a third time under ThreadSanitizer; then builds the Debian package and
# checks it with lintian. Each phase prints its time.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh --tests

jobs=$(nproc)
phase_start=$SECONDS
phase_name=""
phase() {
    if [[ -n "$phase_name" ]]; then
        echo "== $phase_name took $((SECONDS - phase_start)) s"
    fi
    phase_name=$1
    phase_start=$SECONDS
    [[ -z "$phase_name" ]] || echo "== $phase_name"
}

phase "format"
./scripts/check-format.sh

export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp:halt_on_error=1:second_deadlock_stack=1"

phase "normal build"
./scripts/build.sh build -DPF_WERROR=ON
(cd build && ctest --output-on-failure --timeout 600 -j"$jobs")

phase "sanitizer build"
./scripts/build.sh build-asan -DPF_WERROR=ON -DPF_SANITIZE=ON -DPF_BENCH=OFF
(cd build-asan && ctest --output-on-failure --timeout 900 -j"$jobs")

phase "thread sanitizer build"
./scripts/build.sh build-tsan -DPF_WERROR=ON -DPF_SANITIZE=thread -DPF_BENCH=OFF -- \
    pf_gallery_tests pf_imaging_tests pf_app_tests
(cd build-tsan && ctest -L threads --output-on-failure --timeout 900 -j"$jobs")

# The suite has just run: the package is built without its tests and checked with lintian.
phase "package"
DEB_BUILD_OPTIONS=nocheck ./scripts/build-package.sh build-package
phase ""
