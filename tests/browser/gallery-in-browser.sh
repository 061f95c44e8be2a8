#!/usr/bin/env bash
# Builds a gallery of generated JPEG, PNG and BMP pictures with the command
# line and walks it in headless chromium. Usage: gallery-in-browser.sh PICTUREFORGE
set -euo pipefail
program=$1
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/pictures"
convert=/usr/bin/convert
"$convert" -size 640x480 gradient:red-blue "$work/pictures/a.jpg"
"$convert" -size 480x640 plasma:fractal -seed 3 "$work/pictures/b.jpg"
"$convert" -size 300x200 gradient:yellow-green "$work/pictures/c.png"
"$convert" -size 200x300 xc:orange -fill black -draw 'circle 100,150 100,50' "BMP3:$work/pictures/d.bmp"
"$convert" -size 1024x768 radial-gradient:white-black "$work/pictures/e me.jpg"

"$program" build --output "$work/gallery" --title "Urlaub" --description "Am Meer" \
    --columns 2 --rows 2 --raw-data "$work/pictures"
node "$here/check-gallery.mjs" "$work/gallery" 5 4
