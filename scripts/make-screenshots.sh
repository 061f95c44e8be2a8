#!/usr/bin/env bash
# Makes the screenshots of the German help page and of the README, into
# doc/hilfe/:
#
#   schritt1.png   the window on step 1, a folder of photos listed, one previewed
#   schritt2.png   the window on step 2, the form filled in, the FTP fields
#                  with one value and two grey hints
#   fertig.png     the closing question of a build: what was made and left out
#   galerie.png    the first overview page of the gallery built from those photos
#
# The photos are drawn here (Pillow), the window runs on a private Xvfb
# (xdotool clicks, ImageMagick's import takes the picture), the gallery is
# shown by headless chromium. Usage: scripts/make-screenshots.sh [PICTUREFORGE]
# (default build/program/pictureforge). The pictures are committed; no build
# runs this script.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath "${1:-$root/build/program/pictureforge}")"
out="$root/doc/hilfe"
work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
    [[ -n "$program_pid" ]] && kill "$program_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Nine holiday photos: sky, sun, hills and a lake in changing light.
mkdir "$work/Urlaub"
/usr/bin/python3 - "$work/Urlaub" <<'PY'
import sys
from PIL import Image, ImageDraw
skies = [((70, 130, 210), (210, 230, 250)), ((240, 150, 90), (250, 220, 170)),
         ((40, 60, 120), (150, 120, 170)), ((90, 160, 220), (230, 240, 250))]
for i in range(9):
    w, h = 1200, 900
    top, bottom = skies[i % len(skies)]
    im = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(im)
    for y in range(h):
        t = y / h
        d.line([(0, y), (w, y)], fill=tuple(int(a + (b - a) * t) for a, b in zip(top, bottom)))
    sx = 200 + 100 * i
    d.ellipse([sx, 120, sx + 140, 260], fill=(255, 240, 170))
    green = (60 + 10 * i, 130 - 5 * i, 50)
    d.polygon([(0, 560), (380 + 40 * i, 330 + 10 * i), (820, 600), (0, 900)], fill=green)
    d.polygon([(350, 900), (900 - 30 * i, 380), (1200, 520), (1200, 900)],
              fill=tuple(max(0, c - 30) for c in green))
    d.rectangle([0, 740, w, h], fill=(100, 160, 215))
    im.save(f"{sys.argv[1]}/urlaub-{i + 1:02d}.jpg", "JPEG", quality=88)
# One file that only looks like a photo: the build leaves it out and says so.
open(f"{sys.argv[1]}/urlaub-10-kaputt.jpg", "wb").write(b"kein Bild")
PY

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

# An own settings folder, so no real one is read or written.
export XDG_CONFIG_HOME="$work/config"
"$program" "$work/Urlaub" &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Pictureforge')
click() { xdotool mousemove --sync --window "$window" "$1" "$2" click 1; sleep 0.5; }
shot() { sleep 1; import -window "$window" "$out/$1"; }

click 100 112          # a row of the picture list: its preview appears
shot schritt1.png

xdotool mousemove --sync --window "$window" 185 350 click 1 type --delay 20 'Sommer am See'
xdotool mousemove --sync --window "$window" 185 380 click 1 type --delay 20 'Eine Woche Sonne, Berge und Wasser.'
xdotool mousemove --sync --window "$window" 185 490 click 3 key ctrl+a type --delay 20 "$work/Galerie/"
click 530 550          # "Weiter"
click 450 130          # "Im Internet veröffentlichen"
xdotool mousemove --sync --window "$window" 540 185 click 1 type --delay 20 'ftp.example.org'
xdotool mousemove --sync --window "$window" 300 530   # out of the way
shot schritt2.png
click 450 130          # not published after all
click 540 462          # "Galerie erstellen"
# First the notice naming the picture that could not be read, then the question.
# Without a window manager the keys go to the window under the pointer.
notice=$(timeout 60 xdotool search --sync --onlyvisible --name '^Fehler$' | tail -1)
sleep 0.5
xdotool mousemove --sync --window "$notice" 10 10 key Return
question=$(timeout 60 xdotool search --sync --onlyvisible --name '^Datei$' | tail -1)
sleep 1
import -window "$question" "$out/fertig.png"
xdotool mousemove --sync --window "$question" 10 10 key Escape
kill "$program_pid"
program_pid=""
# The help page gives the closing question's picture its size.
size=$(identify -format '%w %h' "$out/fertig.png")
sed -i -E "s|(src=\"fertig.png\"[^>]*width=)\"[^\"]*\" height=\"[^\"]*\"|\1\"${size% *}\" height=\"${size#* }\"|" \
    "$root/doc/hilfe/index.html"

# Over the window's gallery; exit code 1 says the broken photo was left out.
"$program" build --output "$work/Galerie" --replace --title 'Sommer am See' \
    --description 'Eine Woche Sonne, Berge und Wasser.' --columns 3 --rows 3 \
    "$work/Urlaub" 2>/dev/null || [[ $? -eq 1 ]]
chromium --headless --no-sandbox --disable-gpu --disable-background-networking \
    --disable-component-update --disable-sync --no-first-run --hide-scrollbars \
    --window-size=820,640 --screenshot="$out/galerie.png" \
    "file://$work/Galerie/html/vorsch0.html" 2>/dev/null

file "$out"/schritt1.png "$out"/schritt2.png "$out"/fertig.png "$out"/galerie.png
