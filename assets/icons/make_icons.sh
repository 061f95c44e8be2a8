#!/usr/bin/env bash
# Makes the program's icon, into this folder: the framed landscape photo of
# the window's banner (assets/window/make_window_pictures.sh draws the same
# sky, sun, two hills and lake), on a square canvas.
#
#   pictureforge.svg        the scalable icon (share/icons/hicolor/scalable/apps)
#   pictureforge-N.png      rendered at N x N for N = 16 22 24 32 48 64 128 256
#                           (share/icons/hicolor/NxN/apps/pictureforge.png)
#
# rsvg-convert (librsvg2-bin) renders the sizes. Run it from anywhere:
# assets/icons/make_icons.sh. The outputs are committed, so that building the
# program and its Debian package needs no SVG renderer; the build installs
# them and never runs this script.
set -euo pipefail
cd "$(dirname "$0")"

# The photo fills most of the square, tilted a little like a print laid on a
# table; a soft shadow keeps it readable on light and dark panels.
cat > pictureforge.svg <<'SVG'
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <title>Pictureforge</title>
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#5b9bd8"/>
      <stop offset="1" stop-color="#cfe6f7"/>
    </linearGradient>
    <clipPath id="picture">
      <rect x="40" y="60" width="176" height="136"/>
    </clipPath>
  </defs>
  <g transform="rotate(-6 128 128)">
    <rect x="30" y="54" width="204" height="164" rx="6" fill="#000000" fill-opacity="0.25"/>
    <rect x="26" y="46" width="204" height="164" rx="6" fill="#ffffff" stroke="#8a8a8a" stroke-width="4"/>
    <g clip-path="url(#picture)" transform="translate(2 0)">
      <rect x="40" y="60" width="176" height="136" fill="url(#sky)"/>
      <circle cx="172" cy="94" r="18" fill="#fff3b0"/>
      <polygon points="40,142 99,114 157,142 40,196" fill="#4f8a3c"/>
      <polygon points="99,196 172,128 216,142 216,196" fill="#3d7030"/>
      <rect x="40" y="169" width="176" height="27" fill="#6aa7d8"/>
    </g>
    <rect x="42" y="60" width="176" height="136" fill="none" stroke="#8a8a8a" stroke-width="2"/>
  </g>
</svg>
SVG

for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "pictureforge-$size.png" pictureforge.svg
done
identify -format '%f %wx%h\n' pictureforge-*.png
