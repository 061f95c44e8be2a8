#!/usr/bin/env bash
# install-deps.sh [--tests]: installs the Debian packages that building and
# running the program need; with --tests also what the tests, the package
# checks and the benchmarks need (a browser, an FTP server, the sanitizer
# runtimes, the reference coders, photographs), and the npm module of the
# browser tests. Idempotent and quick when everything is already there:
# apt-get update runs only when a package is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

with_tests=false
case "${1:-}" in
--tests) with_tests=true ;;
"") ;;
*)
    echo "usage: install-deps.sh [--tests]" >&2
    exit 2
    ;;
esac

packages=(
    # build
    g++ cmake ninja-build pkg-config
    libfltk1.3-dev libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev zlib1g-dev
    libcurl4-openssl-dev libssl-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
    liblcms2-dev libwebp-dev libheif-dev libxxhash-dev libexiv2-dev
    # run: the finished gallery and the help page open in the user's browser
    xdg-utils
)
if $with_tests; then
    packages+=(
        # tests
        googletest libgtest-dev xvfb xdotool x11-utils imagemagick python3-pyftpdlib
        # encrypted servers on loopback: FTP with TLS, SFTP over SSH, the tools
        # that make their certificates and keys
        vsftpd openssh-server openssh-client openssl
        chromium nodejs npm clang libclang-rt-14-dev clang-format-14
        python3-pil webp libheif-examples colord-data
        # pictures' metadata written and read back (titles, dates, positions); pages validated
        exiv2 libimage-exiftool-perl tidy
        # a FUSE file system whose change time follows the modification time
        exfat-fuse exfatprogs
        # packaging checks
        debhelper fakeroot lintian desktop-file-utils appstream man-db dpkg-dev
        # the icons and screenshots (their scripts only; the build uses the committed files)
        librsvg2-bin
        # benchmarks
        libvips-tools libjpeg-turbo-progs curl python3-numpy linux-perf
        # benchmarks: real photographs for bench/build/make-corpus.sh
        mate-backgrounds plasma-workspace-wallpapers lomiri-wallpapers-16.04
        lomiri-wallpapers-20.04
    )
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

# Node.js may come from elsewhere than Debian (a machine image's own build);
# then the Debian nodejs/npm packages are not needed.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
    filtered=()
    for package in "${missing[@]+"${missing[@]}"}"; do
        [[ "$package" == nodejs || "$package" == npm ]] || filtered+=("$package")
    done
    missing=("${filtered[@]+"${filtered[@]}"}")
fi

if ((${#missing[@]})); then
    echo "install-deps: installing ${missing[*]}" >&2
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    # The tests start vsftpd and sshd themselves, on loopback, from their own
    # configuration. Debian starts a newly installed server as a system
    # service listening on every address: stop and disable the ones installed
    # only now (a server the machine had before is left as it was).
    if [[ -d /run/systemd/system ]]; then
        for package in "${missing[@]}"; do
            case "$package" in
            vsftpd) service=vsftpd ;;
            openssh-server) service=ssh ;;
            *) continue ;;
            esac
            echo "install-deps: $package is for the tests only: disabling its system service" >&2
            "${sudo[@]}" systemctl disable --now "$service" >/dev/null 2>&1 || true
        done
    fi
fi

# The browser tests drive Debian's chromium through playwright-core (the npm
# module never downloads a browser of its own) and check the pages with
# axe-core.
if $with_tests && { [[ ! -d tests/browser/node_modules/playwright-core ]] ||
    [[ ! -d tests/browser/node_modules/axe-core ]]; } &&
    [[ -f tests/browser/package.json ]]; then
    echo "install-deps: installing playwright-core and axe-core" >&2
    (cd tests/browser && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --no-audit --no-fund --silent)
fi
