#!/usr/bin/env bash
# Makes the corpus of real photographs that bench_build measures on, from the
# JPEG photos that Debian's wallpaper packages ship (scripts/install-deps.sh
# installs them). Nothing of it is committed; run it again to remake it.
#
#   DIR/photos/              the photos as shipped (baseline and progressive)
#   DIR/large-baseline/      the photos at least 3200 pixels wide (8 times the
#                            default view width, so decoded at 1/8), baseline
#   DIR/large-progressive/   the same names made progressive by jpegtran: the
#                            same coefficients in another scan layout
#
# Usage: bench/build/make-corpus.sh [DIR]   (default /tmp/pf-corpus)
set -euo pipefail

out=${1:-/tmp/pf-corpus}

# Photographs only (no drawings or renderings), by package.
photos=(
    # mate-backgrounds
    /usr/share/backgrounds/mate/nature/Aqua.jpg
    /usr/share/backgrounds/mate/nature/Blinds.jpg
    /usr/share/backgrounds/mate/nature/Dune.jpg
    /usr/share/backgrounds/mate/nature/FreshFlower.jpg
    /usr/share/backgrounds/mate/nature/Garden.jpg
    /usr/share/backgrounds/mate/nature/GreenMeadow.jpg
    /usr/share/backgrounds/mate/nature/LadyBird.jpg
    /usr/share/backgrounds/mate/nature/RainDrops.jpg
    /usr/share/backgrounds/mate/nature/Storm.jpg
    /usr/share/backgrounds/mate/nature/TwoWings.jpg
    /usr/share/backgrounds/mate/nature/Wood.jpg
    /usr/share/backgrounds/mate/nature/YellowFlower.jpg
    # plasma-workspace-wallpapers
    /usr/share/wallpapers/BytheWater/contents/images/2560x1600.jpg
    /usr/share/wallpapers/ColdRipple/contents/images/2560x1600.jpg
    /usr/share/wallpapers/ColorfulCups/contents/images/2560x1600.jpg
    /usr/share/wallpapers/DarkestHour/contents/images/2560x1600.jpg
    /usr/share/wallpapers/EveningGlow/contents/images/2560x1600.jpg
    /usr/share/wallpapers/FallenLeaf/contents/images/2560x1600.jpg
    /usr/share/wallpapers/Grey/contents/images/2560x1600.jpg
    /usr/share/wallpapers/Kite/contents/images/2560x1600.jpg
    /usr/share/wallpapers/OneStandsOut/contents/images/2560x1600.jpg
    /usr/share/wallpapers/Path/contents/images/2560x1600.jpg
    /usr/share/wallpapers/summer_1am/contents/images/2560x1600.jpg
    /usr/share/wallpapers/Volna/contents/images/5120x2880.jpg
    # lomiri-wallpapers-20.04
    /usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg
    # lomiri-wallpapers-16.04
    /usr/share/backgrounds/Bridge_by_Sander_Klootwijk.jpg
    /usr/share/backgrounds/Dragonfly_by_Bolly.jpg
    /usr/share/backgrounds/Picture_0B_by_freespace.jpg
    /usr/share/backgrounds/Picture_1A_by_freespace.jpg
    /usr/share/backgrounds/Wine_by_Jakkub_Mede.jpg
    /usr/share/backgrounds/aitzgorri_by_Aitzol_Berasategi.jpg
    /usr/share/backgrounds/free_by_Peter_Nerlich.jpg
    /usr/share/backgrounds/friends_by_Aitzol_Berasategi.jpg
    /usr/share/backgrounds/greentock_by_Peter_Nerlich.jpg
    /usr/share/backgrounds/life_by_Aitzol_Berasategi.jpg
    /usr/share/backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg
    /usr/share/backgrounds/seeding_by_Clements_Engelhardt.jpg
    /usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg
)

rm -rf "$out"
mkdir -p "$out/photos" "$out/large-baseline" "$out/large-progressive"
missing=0
for path in "${photos[@]}"; do
    if [[ ! -f "$path" ]]; then
        echo "make-corpus: $path is missing (run scripts/install-deps.sh)" >&2
        missing=$((missing + 1))
        continue
    fi
    # Plasma names its pictures by size: take the folder's name instead.
    name=$(basename "$path")
    [[ "$path" == */contents/images/* ]] && name=$(basename "${path%/contents/images/*}").jpg
    cp "$path" "$out/photos/$name"
    width=$(identify -format '%w' "$path" 2>/dev/null)
    if ((width >= 3200)); then
        jpegtran -copy all -outfile "$out/large-baseline/$name" "$path"
        jpegtran -copy all -progressive -outfile "$out/large-progressive/$name" "$path"
    fi
done
echo "make-corpus: $(ls "$out/photos" | wc -l) photos, $(ls "$out/large-progressive" | wc -l)" \
    "of them large, in $out ($missing missing)" >&2
