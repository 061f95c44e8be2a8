#!/usr/bin/env bash
# fuzz.sh TARGET [seconds] [libFuzzer options...]: configures build-fuzz/ with
# clang and -DPF_FUZZ=ON (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer; separate from the normal g++ build), builds the fuzz target
# TARGET of tests/fuzz/CMakeLists.txt and runs it for the given time (60 s by
# default) on its corpus in build-fuzz/corpus/TARGET, seeded by
# tests/fuzz/make-seeds.sh. Inputs that crash land in build-fuzz/crashes/TARGET.
# `fuzz.sh --list` names the targets.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-fuzz
if [[ "${1:-}" == "--list" || $# -eq 0 ]]; then
    sed -n 's/^pf_fuzzer(\([^ ]*\).*/\1/p' tests/fuzz/CMakeLists.txt
    [[ $# -gt 0 ]] || { echo "usage: fuzz.sh TARGET [seconds] [libFuzzer options...]" >&2; exit 2; }
    exit 0
fi
target=$1
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : 1 ))

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is not installed" >&2; exit 1; }
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
if [[ ! -f "$out/build.ninja" ]]; then
    CC=clang CXX=clang++ cmake -S . -B "$out" -G Ninja "${launcher[@]+"${launcher[@]}"}" \
        -DPF_FUZZ=ON >/dev/null
fi
cmake --build "$out" --target "$target" -- -j"$(nproc)" >/dev/null

corpus=$out/corpus/$target
crashes=$out/crashes/$target
mkdir -p "$corpus" "$crashes"
[[ -n "$(ls -A "$corpus")" ]] || tests/fuzz/make-seeds.sh "$target" "$corpus"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
binary=$(find "$out/tests/fuzz" -maxdepth 1 -name "$target" -type f)
"$binary" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2560 -max_len=65536 -timeout=10 \
    -artifact_prefix="$crashes/" -print_final_stats=1 "$@"
