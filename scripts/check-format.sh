#!/usr/bin/env bash
# Fails when clang-format would change any C++ file of the repository, new
# files not yet added included (everything git does not ignore);
# `scripts/check-format.sh --fix` rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t sources < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h' |
    while read -r file; do [[ -f "$file" ]] && echo "$file"; done)
if [[ "${1:-}" == "--fix" ]]; then
    clang-format-14 -i "${sources[@]}"
else
    clang-format-14 --dry-run -Werror "${sources[@]}"
fi
