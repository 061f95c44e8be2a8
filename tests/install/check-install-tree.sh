#!/usr/bin/env bash
# Installs the build into a fresh folder (cmake --install) and checks what a
# desktop and its user meet there: the program and its version, the menu
# entry, the AppStream description, the icons, the manual page and the help
# page. Usage: check-install-tree.sh BUILD-FOLDER VERSION
set -euo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

share=$prefix/share
expected=(
    bin/pictureforge
    share/applications/pictureforge.desktop
    share/metainfo/example.pictureforge.Pictureforge.metainfo.xml
    share/icons/hicolor/scalable/apps/pictureforge.svg
    share/man/man1/pictureforge.1
    share/doc/pictureforge/hilfe/index.html
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/pictureforge.png")
done
for file in "${expected[@]}"; do
    [[ -f "$prefix/$file" ]] || fail "missing $file"
done

# Each PNG icon is as large as the folder it lies in says.
for size in 16 22 24 32 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x${size}/apps/pictureforge.png
    [[ -f "$icon" ]] || continue
    actual=$(file -b "$icon" | grep -o '[0-9]* x [0-9]*' || true)
    [[ "$actual" == "$size x $size" ]] || fail "$icon is $actual"
done

# Every picture the help page shows is installed beside it.
for picture in $(grep -o 'src="[^"]*"' "$share/doc/pictureforge/hilfe/index.html" | sed 's/src="//; s/"$//'); do
    [[ -f "$share/doc/pictureforge/hilfe/$picture" ]] || fail "help page shows missing $picture"
done

[[ "$("$prefix/bin/pictureforge" --version)" == "pictureforge $version" ]] ||
    fail "--version does not say $version"
grep -q "Pictureforge $version" "$share/doc/pictureforge/hilfe/index.html" ||
    fail "the help page does not name version $version"
grep -q "^StartupWMClass=pictureforge$" "$share/applications/pictureforge.desktop" ||
    fail "the menu entry does not name the window's class"

desktop-file-validate "$share/applications/pictureforge.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$share/metainfo/example.pictureforge.Pictureforge.metainfo.xml" ||
    fail "appstreamcli validate"
grep -q "version=\"$version\"" "$share/metainfo/example.pictureforge.Pictureforge.metainfo.xml" ||
    fail "the AppStream release is not $version"

# The manual page renders without a warning (as lintian renders it) and
# describes every command.
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$share/man/man1/pictureforge.1" 2>&1 >/dev/null || true)
[[ -z "$warnings" ]] || fail "man -l warns: $warnings"
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$share/man/man1/pictureforge.1" 2>/dev/null || true)
for text in "pictureforge build" "pictureforge rotate" "--output FOLDER" "--angle 90|180|270" \
    "EXIT STATUS" "PICTUREFORGE_FTP_PASSWORD" "pictureforge/ftp.dat"; do
    grep -qF -- "$text" <<<"$page" || fail "the manual page lacks \"$text\""
done

((failures == 0)) && echo "install tree complete"
exit $((failures > 0))
