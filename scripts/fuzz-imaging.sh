#!/usr/bin/env bash
# fuzz-imaging.sh [seconds] [libFuzzer options...]: builds the decodeImage
# fuzz target (which also drives the probe and the JPEG marker helpers) with clang (libFuzzer + AddressSanitizer + UndefinedBehavior-
# Sanitizer) in build-fuzz-imaging/ and runs it on a corpus seeded with small
# pictures of every format. Separate from the normal g++ build.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
out=build-fuzz-imaging
mkdir -p "$out/corpus" "$out/crashes"

command -v clang++ >/dev/null || { echo "fuzz-imaging: clang++ is not installed" >&2; exit 1; }
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I.
       $(pkg-config --cflags libjpeg libpng freetype2 fontconfig))
sources=(tests/imaging/fuzz/DecodeImageFuzzer.cpp imaging/Bmp.cpp imaging/Decode.cpp imaging/EmbeddedMetadata.cpp imaging/Ico.cpp
         imaging/JpegCodec.cpp imaging/JpegTransform.cpp imaging/Orientation.cpp imaging/PngCodec.cpp imaging/Rotate.cpp
         imaging/detail/Allocate.cpp
         imaging/detail/FileIo.cpp imaging/detail/JpegGuard.cpp)
clang++ "${flags[@]}" "${sources[@]}" -o "$out/decode-image-fuzzer" $(pkg-config --libs libjpeg libpng zlib libturbojpeg)

# Seeds: one small file per format and variant, made by ImageMagick when
# present (the corpus grows from there).
if [[ -z "$(ls -A "$out/corpus")" ]] && command -v convert >/dev/null; then
    for recipe in "jpg:-quality 50" "jpg:-interlace Plane" "jpg:-colorspace CMYK" "jpg:-colorspace Gray" \
                "png:" "png:-interlace Plane" "png:-define png:color-type=3" "png:-depth 16" \
                "bmp:" "bmp:-type Palette" "bmp:-compress RLE -type Palette" "bmp3:-type Palette" "ico:"; do
        ext=${recipe%%:*}
        options=${recipe#*:}
        name=$(echo "$ext$options" | tr -c 'a-zA-Z0-9' '_')
        # shellcheck disable=SC2086
        convert -size 19x13 gradient:red-blue $options "$ext:$out/corpus/$name.$ext" 2>/dev/null || true
    done
fi

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
"$out/decode-image-fuzzer" "$out/corpus" -max_total_time="$seconds" -rss_limit_mb=2560 \
    -max_len=65536 -timeout=10 -artifact_prefix="$out/crashes/" -print_final_stats=1 "$@"
