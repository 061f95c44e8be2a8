#!/usr/bin/env bash
# build-package.sh [DIR]: builds the Debian package from a copy of this
# checkout (the files git knows, committed or not) and checks it with lintian.
# dpkg-buildpackage writes its results beside the source tree, so the copy
# lies in DIR/source (build-package/ by default) and the .deb lands in DIR,
# never in the folder that holds the checkout. Fails on a lintian error;
# lintian's warnings are printed. Extra DEB_BUILD_OPTIONS (nocheck, parallel=N)
# come from the environment.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath -m "${1:-build-package}")
rm -rf "$dir"
mkdir -p "$dir/source"

# The same copy a `git add` of everything would give, less what .gitignore
# keeps out (build folders, node_modules); files deleted but not yet
# committed are skipped.
git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
        [[ -e "$file" || -L "$file" ]] && printf '%s\0' "$file"
    done |
    tar --null -T - -cf - | tar -xf - -C "$dir/source"

# A stable path for the copy lets ccache find the previous package build's
# objects (the path is part of the compiler's flags).
if command -v ccache >/dev/null 2>&1; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-} parallel=$(nproc)"

(cd "$dir/source" && dpkg-buildpackage -b -us -uc) >"$dir/build.log" 2>&1 || {
    tail -n 60 "$dir/build.log" >&2
    echo "build-package: dpkg-buildpackage failed, the whole log is $dir/build.log" >&2
    exit 1
}

shopt -s nullglob
debs=("$dir"/pictureforge_*.deb)
((${#debs[@]} == 1)) || {
    echo "build-package: expected one pictureforge_*.deb in $dir, found ${#debs[@]}" >&2
    exit 1
}
# lintian exits non-zero on errors only (warnings and below are printed).
lintian --fail-on error --tag-display-limit 0 "${debs[0]}"
echo "build-package: ${debs[0]} built and checked"
