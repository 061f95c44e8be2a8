#!/usr/bin/env bash
# build.sh DIR [cmake options...] [-- targets...]: configures DIR once (the
# options count only then) and builds incrementally: everything, or only the
# targets named after "--".
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
options=()
while [[ $# -gt 0 && "$1" != "--" ]]; do
    options+=("$1")
    shift
done
[[ $# -gt 0 ]] && shift
targets=()
[[ $# -gt 0 ]] && targets=(--target "$@")
launcher=()
if command -v ccache >/dev/null 2>&1; then
    # Several checkouts of the project share one cache: paths are hashed
    # relative to the checkout, and the build folder's own path is left out.
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
if [[ ! -f "$dir/build.ninja" ]]; then
    cmake -S . -B "$dir" -G Ninja "${launcher[@]+"${launcher[@]}"}" "${options[@]+"${options[@]}"}" >/dev/null
fi
cmake --build "$dir" "${targets[@]+"${targets[@]}"}" -- -j"$(nproc)"
