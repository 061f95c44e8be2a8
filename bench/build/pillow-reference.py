#!/usr/bin/python3
"""The Pillow reference that bench_build measures beside the build.

Makes a view picture and a thumbnail per picture the way the build does:
decode with shrink on load (draft: libjpeg's reduced DCT scale that still
covers the view size), average down to the view size (a box filter, the
build's area averaging), save, average the view down to the thumbnail,
save; both JPEG at the given libjpeg quality.

Usage: pillow-reference.py QUALITY OUTPUT-FOLDER
           (PATH VIEW-WIDTH VIEW-HEIGHT THUMB-WIDTH THUMB-HEIGHT)...
"""

import sys

from PIL import Image


def main():
    quality = int(sys.argv[1])
    output = sys.argv[2]
    rest = sys.argv[3:]
    for index in range(0, len(rest), 5):
        path = rest[index]
        view_size = (int(rest[index + 1]), int(rest[index + 2]))
        thumb_size = (int(rest[index + 3]), int(rest[index + 4]))
        with Image.open(path) as picture:
            picture.draft("RGB", view_size)
            if picture.mode != "RGB":
                picture = picture.convert("RGB")
            view = picture.resize(view_size, Image.Resampling.BOX)
        stem = f"{output}/{index // 5}"
        view.save(stem + "-view.jpg", quality=quality)
        view.resize(thumb_size, Image.Resampling.BOX).save(stem + "-thumb.jpg", quality=quality)


if __name__ == "__main__":
    main()
