#!/usr/bin/python3
"""Makes the five pictures every gallery carries, into this folder.

  vor.gif                   65 x 25  light blue bevelled button, white serif "Vor"
  zurueck.gif               65 x 25  the same button with "Zurück"
  vorsch.gif               160 x 25  blue bar, light bold "Zurück zur Vorschau",
                                     dark shadow at the bottom and right
  hr.jpg                     1 x  7  one column of light blue shades (a rule)
  PageNumberBackground.jpg  60 x 20  light blue bevelled button with a dark
                                     "Seite:" at its left; the page number is
                                     drawn onto it from x 36

ImageMagick (Debian's imagemagick, /usr/bin/convert) draws the pictures into
raw PPM pixels. This script writes the GIF files itself, so that they have
the form older browsers and our own checks expect: GIF89a, a global colour
table of exactly 256 entries, a graphic-control block (no transparency,
delay 0) and one image as large as the logical screen. cjpeg (Debian's
libjpeg-turbo-progs) writes the JPEG files as baseline JFIF, 8-bit YCbCr.

Run it from anywhere: /usr/bin/python3 assets/gallery/make_gallery_assets.py
The outputs are committed; the build embeds them and never runs this script.
"""

import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CONVERT = "/usr/bin/convert"
CJPEG = "/usr/bin/cjpeg"
FONTS = "/usr/share/fonts/truetype/dejavu/"
SERIF = FONTS + "DejaVuSerif.ttf"
SANS_BOLD = FONTS + "DejaVuSans-Bold.ttf"

LIGHT_BLUE_TOP = "#b9d7f5"
LIGHT_BLUE_BOTTOM = "#7fb0e2"
BEVEL_LIGHT = "#e8f2fc"
BEVEL_DARK = "#4a7cb0"


def render(width, height, draw_args):
    """Runs convert on a blank canvas and returns the pixels as RGB rows."""
    command = [CONVERT, "-size", f"{width}x{height}", "xc:white", *draw_args,
               "-alpha", "off", "-depth", "8", "ppm:-"]
    data = subprocess.run(command, check=True, stdout=subprocess.PIPE).stdout
    return parse_ppm(data, width, height)


def parse_ppm(data, width, height):
    # "P6 <w> <h> <max>" and one whitespace byte, then the samples.
    fields = []
    position = 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        start = position
        while not data[position:position + 1].isspace():
            position += 1
        fields.append(data[start:position])
    position += 1
    assert fields[0] == b"P6" and int(fields[1]) == width and int(fields[2]) == height
    assert int(fields[3]) == 255
    samples = data[position:position + width * height * 3]
    return [[tuple(samples[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)]
            for y in range(height)]


def bevelled_button(width, height, extra):
    """A light blue gradient with a two-pixel bevel, then `extra` draw arguments."""
    return [
        "-fill", f"gradient:{LIGHT_BLUE_TOP}-{LIGHT_BLUE_BOTTOM}", "+size",
        # Replace the white canvas by the gradient of the same size.
        "-size", f"{width}x{height}", f"gradient:{LIGHT_BLUE_TOP}-{LIGHT_BLUE_BOTTOM}",
        "-delete", "0",
        "-stroke", BEVEL_LIGHT, "-strokewidth", "1",
        "-draw", f"line 0,0 {width - 1},0", "-draw", f"line 0,0 0,{height - 1}",
        "-draw", f"line 1,1 {width - 2},1", "-draw", f"line 1,1 1,{height - 2}",
        "-stroke", BEVEL_DARK,
        "-draw", f"line 0,{height - 1} {width - 1},{height - 1}",
        "-draw", f"line {width - 1},0 {width - 1},{height - 1}",
        "-draw", f"line 1,{height - 2} {width - 2},{height - 2}",
        "-draw", f"line {width - 2},1 {width - 2},{height - 2}",
        "+stroke", *extra,
    ]


def label(font, size, colour, text, gravity="center", offset="+0+0"):
    return ["-font", font, "-pointsize", str(size), "-fill", colour, "-gravity", gravity,
            "-annotate", offset, text, "-gravity", "northwest"]


def palette_of(rows):
    """The colours of the picture, at most 256, padded to 256 entries."""
    colours = sorted({pixel for row in rows for pixel in row})
    if len(colours) > 256:
        sys.exit("a GIF picture has more than 256 colours; reduce them in its drawing")
    return colours + [(0, 0, 0)] * (256 - len(colours))


def lzw_encode(indices, minimum_code_size=8):
    """GIF's variable-length LZW (the GIF89a document of CompuServe, appendix F)."""
    clear = 1 << minimum_code_size
    end = clear + 1
    output = bytearray()
    bit_buffer = 0
    bit_count = 0

    def emit(code, width):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += width
        while bit_count >= 8:
            output.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    def fresh_table():
        return {bytes([i]): i for i in range(clear)}

    table = fresh_table()
    code_width = minimum_code_size + 1
    next_code = end + 1
    emit(clear, code_width)
    current = b""
    for index in indices:
        candidate = current + bytes([index])
        if candidate in table:
            current = candidate
            continue
        emit(table[current], code_width)
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << code_width) and code_width < 12:
                code_width += 1
        else:
            emit(clear, code_width)
            table = fresh_table()
            code_width = minimum_code_size + 1
            next_code = end + 1
        current = bytes([index])
    if current:
        emit(table[current], code_width)
    emit(end, code_width)
    if bit_count:
        output.append(bit_buffer & 0xFF)
    return bytes(output)


def gif_bytes(rows):
    height = len(rows)
    width = len(rows[0])
    palette = palette_of(rows)
    lookup = {colour: i for i, colour in enumerate(palette)}
    indices = [lookup[pixel] for row in rows for pixel in row]
    out = bytearray(b"GIF89a")
    # Logical screen: global colour table present, 8 bits of colour
    # resolution, 256 entries (size field 7); background index 0.
    out += struct.pack("<HHBBB", width, height, 0xF7, 0, 0)
    for colour in palette:
        out += bytes(colour)
    # Graphic control extension: no disposal, no user input, no
    # transparency, delay 0.
    out += bytes([0x21, 0xF9, 4, 0, 0, 0, 0, 0])
    # Image descriptor: the whole screen, no local table, not interlaced.
    out += b"," + struct.pack("<HHHHB", 0, 0, width, height, 0)
    out.append(8)
    data = lzw_encode(indices)
    for start in range(0, len(data), 255):
        block = data[start:start + 255]
        out.append(len(block))
        out += block
    out.append(0)
    out.append(0x3B)
    return bytes(out)


def jpeg_bytes(rows, quality):
    height = len(rows)
    width = len(rows[0])
    ppm = f"P6\n{width} {height}\n255\n".encode() + bytes(
        channel for row in rows for pixel in row for channel in pixel)
    with tempfile.NamedTemporaryFile(suffix=".ppm") as source:
        source.write(ppm)
        source.flush()
        return subprocess.run([CJPEG, "-quality", str(quality), "-baseline", "-dct", "int",
                               "-sample", "1x1", source.name],
                              check=True, stdout=subprocess.PIPE).stdout


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)
    print(f"{name}: {len(data)} bytes")


def make_navigation_button(text):
    # Text in white with a one-pixel darker copy behind it, so it stands out
    # on the light button. The colours are reduced to a palette afterwards.
    rows = render(65, 25, bevelled_button(65, 25, [
        *label(SERIF, 12, BEVEL_DARK, text, offset="+1+1"),
        *label(SERIF, 12, "white", text),
        "+dither", "-colors", "256",
    ]))
    return gif_bytes(rows)


def make_overview_link():
    draw = [
        "-size", "160x25", "gradient:#3f74c0-#24549a", "-delete", "0",
        *label(SANS_BOLD, 9, "#0d1e3a", "Zurück zur Vorschau", offset="+1+1"),
        *label(SANS_BOLD, 9, "#e6efff", "Zurück zur Vorschau"),
        # The dark shadow along the bottom and the right edge.
        "-stroke", "#101c33", "-strokewidth", "1",
        "-draw", "line 0,24 159,24", "-draw", "line 1,23 159,23",
        "-draw", "line 159,0 159,24", "-draw", "line 158,1 158,24",
        "+stroke", "+dither", "-colors", "256",
    ]
    return gif_bytes(render(160, 25, draw))


def make_rule():
    # Light blue shades, lightest in the middle row, as a rule seen edge-on.
    shades = [(0x8f, 0xb8, 0xe6), (0xaf, 0xcd, 0xef), (0xcf, 0xe2, 0xf7), (0xec, 0xf4, 0xfd),
              (0xcf, 0xe2, 0xf7), (0xaf, 0xcd, 0xef), (0x8f, 0xb8, 0xe6)]
    return jpeg_bytes([[shade] for shade in shades], 95)


def make_page_number_background():
    # "Seite:" ends before x 36, where the page number starts.
    rows = render(60, 20, bevelled_button(60, 20, [
        *label(SANS_BOLD, 8, "#12305a", "Seite:", gravity="west", offset="+3+0"),
    ]))
    return jpeg_bytes(rows, 95)


def main():
    write("vor.gif", make_navigation_button("Vor"))
    write("zurueck.gif", make_navigation_button("Zurück"))
    write("vorsch.gif", make_overview_link())
    write("hr.jpg", make_rule())
    write("PageNumberBackground.jpg", make_page_number_background())


if __name__ == "__main__":
    main()
