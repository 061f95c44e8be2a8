#!/usr/bin/env bash
# Builds galleries of generated JPEG, PNG and BMP pictures with the command
# line, in both designs, validates their pages with tidy and walks them in
# headless chromium. Usage: gallery-in-browser.sh PICTUREFORGE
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

# HTML the validator calls an error fails; its warnings about attributes it
# does not know yet (loading, aria-current) do not.
validate() {
    local page status
    for page in "$@"; do
        status=0
        tidy -q -errors "$page" >/dev/null 2>"$work/tidy.txt" || status=$?
        if ((status > 1)); then
            echo "FAIL: tidy finds errors in $page:" >&2
            cat "$work/tidy.txt" >&2
            exit 1
        fi
    done
}

"$program" build --output "$work/classic" --pages classic --title "Urlaub" --description "Am Meer" \
    --columns 2 --rows 2 --raw-data "$work/pictures"
validate "$work/classic/index.html"
node "$here/check-gallery.mjs" "$work/classic" 5 4

# The modern gallery: enough pictures that a phone's first page reaches far
# below the fold, one of them with a title of its own and a twin only 1.5
# times as wide as its view picture (the source has no more pixels).
mkdir -p "$work/many"
for i in $(seq 10 69); do
    "$convert" -size 800x600 "gradient:hsl($((i * 7)),80%,50%)-white" "$work/many/p$i.jpg"
done
"$convert" -size 600x450 "gradient:hsl(77,80%,50%)-white" "$work/many/p11.jpg"
exiftool -q -overwrite_original -XMP-dc:Title='Sonnenuntergang am Strand' "$work/many/p11.jpg"
"$program" build --output "$work/modern" --title "Urlaub" --description "Am Meer" \
    --columns 10 --rows 5 --raw-data "$work/many"
validate "$work/modern/index.html" "$work/modern/html/"*.html "$work/modern/bilder/"*.html
node "$here/check-modern.mjs" "$work/modern" 60 50 1 'Sonnenuntergang am Strand'
