#!/usr/bin/env bash
# Makes the five pictures the program window carries, into this folder:
#
#   Banner.jpg               685 x 60   header banner: "Pictureforge2005" lettering beside a
#                                       small photo on a light background, a small credit
#                                       line at the right
#   AddPicturesButton.jpg     60 x 32   face of the button that adds single pictures:
#                                       bold black serif "Bilder:" beside a small camera
#   OpenFolderButton.jpg     100 x 32   face of the button that opens a folder:
#                                       "Verzeichnis:" in the same style beside the camera
#   PreviewPlaceholder.jpg   150 x 150  light grey square with "Vorschau" set in an arc
#   About.jpg                250 x 200  a faded photo behind the product name, version
#                                       0.0.1, the author, the date 30 April 2005 and a
#                                       credit for the logo
#
# Every file is a baseline JFIF JPEG with three colour components. Debian's
# ImageMagick (/usr/bin/convert) draws them with the DejaVu fonts. Run it from
# anywhere: assets/window/make_window_pictures.sh. The outputs are committed;
# the build embeds them and never runs this script.
set -euo pipefail
cd "$(dirname "$0")"

CONVERT=/usr/bin/convert
FONTS=/usr/share/fonts/truetype/dejavu
SERIF_BOLD=$FONTS/DejaVuSerif-Bold.ttf
SERIF_BOLD_ITALIC=$FONTS/DejaVuSerif-BoldItalic.ttf
SANS=$FONTS/DejaVuSans.ttf
SANS_BOLD=$FONTS/DejaVuSans-Bold.ttf

# Baseline (not progressive) JFIF, 8-bit YCbCr even for grey pictures.
jpeg() { "$CONVERT" "$@" -strip -colorspace sRGB -type TrueColor -interlace none \
    -sampling-factor 2x2 -quality 90 "JPEG:$OUTPUT"; }

# A small landscape photo: sky, sun, two hills, a lake; framed unless the
# fourth argument says "bare".
photo() { # width height file [bare]
    local w=$1 h=$2 frame=(-bordercolor white -border 2 -bordercolor '#8a8a8a' -border 1)
    [[ ${4:-} == bare ]] && frame=()
    "$CONVERT" -size "${w}x${h}" gradient:'#5b9bd8'-'#cfe6f7' \
        -fill '#fff3b0' -draw "circle $((w * 3 / 4)),$((h / 4)) $((w * 3 / 4 + h / 8)),$((h / 4))" \
        -fill '#4f8a3c' -draw "polygon 0,$((h * 3 / 5)) $((w / 3)),$((h * 2 / 5)) $((w * 2 / 3)),$((h * 3 / 5)) 0,$h" \
        -fill '#3d7030' -draw "polygon $((w / 3)),$h $((w * 3 / 4)),$((h / 2)) $w,$((h * 3 / 5)) $w,$h" \
        -fill '#6aa7d8' -draw "rectangle 0,$((h * 4 / 5)) $w,$h" \
        "${frame[@]}" "$3"
}

# A small camera drawn into a 20 x 16 picture.
camera() { # file
    "$CONVERT" -size 20x16 xc:none \
        -fill '#303030' -draw 'roundrectangle 0,3 19,15 2,2' \
        -draw 'rectangle 5,0 11,3' \
        -fill '#c8c8c8' -draw 'circle 10,9 14,9' \
        -fill '#202830' -draw 'circle 10,9 12,9' \
        -fill '#f0f0f0' -draw 'rectangle 15,5 17,6' "$1"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

photo 70 46 "$work/banner-photo.png"
camera "$work/camera.png"

OUTPUT=Banner.jpg jpeg -size 685x60 gradient:'#fbfcfe'-'#dfe9f5' \
    "$work/banner-photo.png" -geometry +12+5 -composite \
    -font "$SERIF_BOLD_ITALIC" -pointsize 32 -fill '#9fb6cf' -annotate +103+44 'Pictureforge2005' \
    -fill '#1d3f6e' -annotate +101+42 'Pictureforge2005' \
    -font "$SANS" -pointsize 9 -fill '#5a6b80' -gravity SouthEast \
    -annotate +10+6 'Logo und Gestaltung: Team Bildwerk' \
    -gravity NorthWest -fill none -stroke '#b8c8dc' -draw 'line 0,59 684,59'

# The button faces: the face colour of a push button, the camera at the
# left, the word beside it.
OUTPUT=AddPicturesButton.jpg jpeg -size 60x32 xc:'#e4e4e4' \
    "$work/camera.png" -geometry +1+8 -composite \
    -font "$SERIF_BOLD" -pointsize 10 -fill black -annotate +22+20 'Bilder:'

OUTPUT=OpenFolderButton.jpg jpeg -size 100x32 xc:'#e4e4e4' \
    "$work/camera.png" -geometry +2+8 -composite \
    -font "$SERIF_BOLD" -pointsize 11 -fill black -annotate +24+20 'Verzeichnis:'

# "Vorschau" bent along an arc over a light grey square with a thin frame.
"$CONVERT" -background none -font "$SANS_BOLD" -pointsize 22 -fill '#8c8c8c' \
    label:'Vorschau' -virtual-pixel transparent -distort Arc 120 "$work/arc.png"
OUTPUT=PreviewPlaceholder.jpg jpeg -size 150x150 xc:'#e6e6e6' \
    -fill none -stroke '#c4c4c4' -draw 'rectangle 0,0 149,149' -stroke none \
    "$work/arc.png" -gravity center -geometry +0-6 -composite

# The About picture: the photo, washed out, behind the lines of text.
photo 250 200 "$work/about-photo.png" bare
OUTPUT=About.jpg jpeg "$work/about-photo.png" \
    -fill white -colorize 62% \
    -font "$SERIF_BOLD_ITALIC" -pointsize 24 -fill '#1d3f6e' -gravity North -annotate +0+22 'Pictureforge2005' \
    -font "$SANS" -pointsize 12 -fill '#203040' \
    -annotate +0+66 'Version 0.0.1' \
    -annotate +0+88 'von Team Bildwerk' \
    -annotate +0+110 'Stand: 30. April 2005' \
    -pointsize 10 -fill '#405060' -annotate +0+150 'Logo: Team Bildwerk'

for picture in Banner AddPicturesButton OpenFolderButton PreviewPlaceholder About; do
    identify -format '%f %wx%h %[colorspace] %[interlace] %b\n' "$picture.jpg"
done
