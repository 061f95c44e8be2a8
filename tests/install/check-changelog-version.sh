#!/usr/bin/env bash
# The Debian package's version is the program's: the changelog's newest entry
# names PROJECT_VERSION followed by a Debian revision (1.0.0-1 for 1.0.0).
# Usage: check-changelog-version.sh CHANGELOG VERSION
set -euo pipefail
changelog=$1
version=$2
package=$(dpkg-parsechangelog -l "$changelog" -S Version)
upstream=${package%-*}
if [[ "$upstream" != "$version" || "$package" == "$upstream" ]]; then
    echo "FAIL: debian/changelog says $package, the project is $version (expected $version-N)" >&2
    exit 1
fi
echo "debian/changelog is at $package"
