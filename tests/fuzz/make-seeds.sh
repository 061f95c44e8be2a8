#!/usr/bin/env bash
# make-seeds.sh TARGET FOLDER: writes a few small valid inputs for the fuzz
# target TARGET into FOLDER, from which the fuzzer's corpus grows. Pictures
# are made by ImageMagick and Pillow when present; a missing tool only means
# fewer seeds.
set -euo pipefail
target=$1
out=$2
mkdir -p "$out"

pictures() {
    command -v convert >/dev/null || return 0
    local recipe ext options name
    for recipe in "jpg:-quality 50" "jpg:-interlace Plane" "jpg:-colorspace CMYK" "jpg:-colorspace Gray" \
                  "png:" "png:-interlace Plane" "png:-define png:color-type=3" "png:-depth 16" \
                  "bmp:" "bmp:-type Palette" "bmp:-compress RLE -type Palette" "bmp3:-type Palette" "ico:"; do
        ext=${recipe%%:*}
        options=${recipe#*:}
        name=$(echo "$ext$options" | tr -c 'a-zA-Z0-9' '_')
        # shellcheck disable=SC2086
        convert -size 19x13 gradient:red-blue $options "$ext:$out/$name.$ext" 2>/dev/null || true
    done
}

# Pictures that carry an EXIF orientation and a colour profile, in every
# container that can hold them.
tagged_pictures() {
    /usr/bin/python3 - "$out" <<'PY' || true
import glob, sys
from PIL import Image
out = sys.argv[1]
profiles = sorted(glob.glob("/usr/share/color/icc/colord/sRGB.icc"))
icc = open(profiles[0], "rb").read() if profiles else None
picture = Image.new("RGB", (9, 5), (200, 40, 10))
exif = Image.Exif()
exif[0x0112] = 6
extra = {"icc_profile": icc} if icc else {}
picture.save(f"{out}/exif-icc.jpg", "JPEG", exif=exif.tobytes(), **extra)
picture.save(f"{out}/exif-icc.png", "PNG", exif=exif.tobytes(), **extra)
try:
    picture.save(f"{out}/exif-icc.webp", "WEBP", exif=exif.tobytes(), **extra)
except Exception:
    pass
PY
}

# WebP (lossy, lossless with alpha, an animation) and HEIF (HEIC plain, with
# alpha and with a colour profile) as their own encoders write them.
webp_heif_pictures() {
    command -v convert >/dev/null || return 0
    local work
    work=$(mktemp -d)
    convert -size 19x13 gradient:red-blue "$work/plain.png" 2>/dev/null || true
    convert -size 19x13 gradient:red-blue -alpha set -channel A -evaluate set 50% \
        "png32:$work/alpha.png" 2>/dev/null || true
    convert -size 19x13 gradient:red-blue -profile /usr/share/color/icc/colord/AdobeRGB1998.icc \
        "$work/profile.png" 2>/dev/null || true
    if command -v cwebp >/dev/null; then
        cwebp -quiet -q 50 "$work/plain.png" -o "$out/lossy.webp" || true
        cwebp -quiet -lossless -exact "$work/alpha.png" -o "$out/lossless-alpha.webp" || true
        img2webp -loop 0 "$work/plain.png" "$work/alpha.png" -o "$out/animated.webp" \
            >/dev/null 2>&1 || true
    fi
    if command -v heif-enc >/dev/null; then
        for name in plain alpha profile; do
            heif-enc -q 30 -o "$out/$name.heic" "$work/$name.png" >/dev/null 2>&1 || true
        done
    fi
    rm -rf "$work"
}

case "$target" in
fuzz-decode-image)
    pictures
    tagged_pictures
    webp_heif_pictures
    ;;
fuzz-embedded-metadata)
    tagged_pictures
    webp_heif_pictures
    ;;
fuzz-webp-heif)
    webp_heif_pictures
    ;;
fuzz-picture-facts)
    tagged_pictures
    webp_heif_pictures
    # The same pictures with a title, a date and a position.
    if command -v exiftool >/dev/null; then
        for seed in "$out"/*; do
            exiftool -q -overwrite_original -XMP-dc:Title='Am See' -GPSLatitude=46.4 \
                -GPSLatitudeRef=N -DateTimeOriginal='2026:07:01 12:00:00' "$seed" \
                >/dev/null 2>&1 || true
        done
    fi
    ;;
fuzz-location)
    tagged_pictures
    webp_heif_pictures
    # A position in each place a file can hold one that the tools write.
    if command -v exiftool >/dev/null; then
        for seed in "$out"/*; do
            exiftool -q -overwrite_original -XMP-dc:Title='Am See' -GPSLatitude=46.4 \
                -GPSLatitudeRef=N -XMP-exif:GPSLongitude=7.1 -XMP-drone-dji:GpsLatitude=46.4 \
                '-XMP-iptcExt:LocationShown={GPSLatitude=46.5,City=Spiez}' \
                -XMP-dwc:DCDecimalLatitude=46.4 "$seed" >/dev/null 2>&1 || true
        done
    fi
    if command -v convert >/dev/null && [[ -f $out/exif-icc.jpg ]]; then
        convert "$out/exif-icc.jpg" "$out/imagemagick-text.png" 2>/dev/null || true
    fi
    # The blankers on their own: a packet and a TIFF structure with a GPS
    # directory.
    printf '<x:xmpmeta><rdf:Description exif:GPSLatitude="1"><X:Loc><rdf:Bag><rdf:li><exif:GPSAltitude>2</exif:GPSAltitude></rdf:li></rdf:Bag></X:Loc></rdf:Description></x:xmpmeta>' \
        >"$out/packet.xmp"
    printf 'II*\0\10\0\0\0\1\0\45\210\4\0\1\0\0\0\32\0\0\0\0\0\0\0\1\0\1\0\2\0\2\0\0\0N\0\0\0\0\0\0\0' \
        >"$out/gps.tiff"
    ;;
fuzz-colour-profile)
    # Debian's colord-data: matrix profiles of every kind, and a named-colour
    # one that is refused.
    for profile in sRGB AdobeRGB1998 ProPhotoRGB SwappedRedAndGreen Gamma5000K x11-colors; do
        icc=/usr/share/color/icc/colord/$profile.icc
        [[ -f $icc ]] && cp "$icc" "$out/$profile.icc"
    done
    ;;
fuzz-settings-file)
    printf 'ftphost = ftp.example.org\r\nftpuser = anna\r\nftppass = geheim\r\n' >"$out/crlf.dat"
    printf '; saved\n[server]\nftphost=[::1]:2121\nFTPUSER =  b=c;d \n' >"$out/group-and-case.dat"
    printf 'ftphost = m\xfcnchen.example\r\nftppass = \xe4\xf6\xfc\r\n' >"$out/windows-1252.dat"
    printf 'ftpuser = j\xc3\xbcrgen\nftphost = host:21\x00ftppass = x\n' >"$out/utf8-nul.dat"
    printf 'ftphost = h\r\nftpprotocol = sftp\r\nftpfolder = web/galerie\r\nftpsavepass = nein\r\n' \
        >"$out/new-keys.dat"
    printf '# trusted\nftps h.example:21 SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0\n' \
        >"$out/trusted-hosts"
    ;;
fuzz-ftp-replies)
    printf '220 (vsFTPd 3.0.3)\r\n234 Proceed\r\n331 Please\r\n230 Login successful.\r\n' >"$out/login"
    printf '220-Welcome\r\n220-more\r\n220 ready\r\n213 20060\r\n552 full\r\n' >"$out/multi-line"
    printf '530 Non-anonymous sessions must use encryption.\r\n522 SSL connection failed\r\n' >"$out/refusals"
    printf 'SSH-2.0-OpenSSH_9.2p1\r\n' >"$out/foreign"
    ;;
*)
    echo "make-seeds.sh: no seeds for $target" >&2
    ;;
esac
