#!/usr/bin/env bash
# Installs what is missing, builds (incrementally) and runs Pictureforge with
# the given arguments.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" "$here/build" -DPF_TESTS=OFF -DPF_BENCH=OFF >&2
exec "$here/build/program/pictureforge" "$@"
