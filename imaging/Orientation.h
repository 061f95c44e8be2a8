#pragma once
// How a stored picture is shown: the eight orientations of the EXIF
// orientation tag (0x0112; Exif 2.32, CIPA DC-008, section 4.6.4), each a
// quarter turn with or without a mirror, and the operations that apply and
// combine them.
//
// A picture is stored with its rows as the camera's sensor read them; the tag
// says what a viewer does to show it upright:
//
//   1 as stored        2 mirrored           3 half turn       4 mirrored top
//                        left to right                          to bottom
//   5 mirrored along   6 quarter turn       7 mirrored along  8 quarter turn
//     the diagonal       clockwise            the other         counter-
//     (transpose)                             diagonal          clockwise

#include "imaging/Image.h"
#include "imaging/ImageSize.h"

#include <cstdint>
#include <span>

namespace pf::imaging {

// A rearrangement of a picture's pixels by a mirror and a turn: first the
// mirror (left to right) when mirrored is set, then quarterTurns quarter
// turns clockwise (0..3). Every orientation and every turn of the program is
// one of these eight.
struct PixelTransform {
    int quarterTurns = 0;
    bool mirrored = false;
    friend bool operator==(const PixelTransform&, const PixelTransform&) = default;

    bool identity() const { return quarterTurns == 0 && !mirrored; }
    // Width and height trade places.
    bool swapsSides() const { return quarterTurns % 2 != 0; }
};

// The transform that shows a picture stored with this EXIF orientation
// (1..8) upright; any other value acts as 1.
PixelTransform transformForOrientation(int orientation);

// first, then second.
PixelTransform combine(PixelTransform first, PixelTransform second);

// The angle in 0..359: 450 -> 90, -90 -> 270, -360 -> 0.
int normaliseAngle(int degrees);

// The clockwise turn by angleDegrees (a multiple of 90, normalised). Every
// source pixel lands exactly once, unfiltered:
//
//   source      90          180         270
//   a b c       d a         f e d       c f
//   d e f       e b         c b a       b e
//               f c                     a d
PixelTransform turnBy(int angleDegrees);

// The size of a width x height picture after the transform.
ImageSize transformedSize(ImageSize size, PixelTransform transform);

// Where the transform puts the pixel (x, y) of a picture of the given size.
struct PixelPlace {
    int x = 0;
    int y = 0;
};
class PlaceMap {
public:
    PlaceMap(PixelTransform transform, ImageSize source);
    PixelPlace operator()(int x, int y) const
    {
        return {static_cast<int>(m_a * x + m_b * y + m_c),
                static_cast<int>(m_d * x + m_e * y + m_f)};
    }

private:
    // X = a x + b y + c, Y = d x + e y + f.
    long m_a = 1, m_b = 0, m_c = 0;
    long m_d = 0, m_e = 1, m_f = 0;
};

// A copy of source with the transform applied; an empty Image for an empty
// source or a lack of memory.
Image transformImage(const Image& source, PixelTransform transform);

// The orientation an EXIF block states: the TIFF header and IFD0 as they
// follow "Exif\0\0" in a JPEG APP1 segment (and as PNG's eXIf, WebP's EXIF
// chunk hold them). Anything malformed, missing or out of range gives 1:
// a damaged tag never stops a picture. Reads only inside the bytes given.
int orientationFromExif(std::span<const std::uint8_t> tiff);

// "Exif\0\0" opens a JPEG APP1 segment holding EXIF (Exif 2.32, section
// 4.5.4).
inline constexpr std::uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};

// The orientation of an EXIF block stored on its own, as PNG's eXIf and
// WebP's EXIF chunk hold it: the TIFF header first, or, as some writers keep
// it, JPEG's "Exif\0\0" in front of it. Both are read.
int orientationFromExifBlock(std::span<const std::uint8_t> block);

} // namespace pf::imaging
