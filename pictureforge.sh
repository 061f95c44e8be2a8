#!/usr/bin/env bash
# Installs what is missing, builds (incrementally) and runs Pictureforge with
# the given arguments. The build stays quiet unless it fails; it has a build
# folder of its own (without tests), so it never changes what ./test.sh builds.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
log=$(mktemp)
if ! "$here/scripts/build.sh" "$here/build-app" -DPF_TESTS=OFF -DPF_BENCH=OFF >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "pictureforge.sh: the build failed" >&2
    exit 1
fi
rm -f "$log"
exec "$here/build-app/program/pictureforge" "$@"
