#include "imaging/Orientation.h"

#include "imaging/detail/Bytes.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pf::imaging {

namespace {

// The transform that undoes transform. A mirrored one is its own inverse
// (mirror-then-turn equals turn-back-then-mirror); a plain turn turns back.
PixelTransform inverse(PixelTransform transform)
{
    if (transform.mirrored)
        return transform;
    return {(4 - transform.quarterTurns) % 4, false};
}

// Targets are filled in square tiles, so that reading the source down its
// columns (a quarter turn, a transpose) stays within a few cache lines.
constexpr int kTile = 64;

} // namespace

PlaceMap::PlaceMap(PixelTransform transform, ImageSize source)
{
    long width = source.width;
    long height = source.height;
    if (transform.mirrored) {
        m_a = -m_a;
        m_b = -m_b;
        m_c = width - 1 - m_c;
    }
    for (int turn = 0; turn < transform.quarterTurns; ++turn) {
        // A quarter turn clockwise sends (x, y) to (h - 1 - y, x).
        const long a = m_a, b = m_b, c = m_c;
        m_a = -m_d;
        m_b = -m_e;
        m_c = height - 1 - m_f;
        m_d = a;
        m_e = b;
        m_f = c;
        std::swap(width, height);
    }
}

PixelTransform transformForOrientation(int orientation)
{
    switch (orientation) {
    case 2:
        return {0, true};
    case 3:
        return {2, false};
    case 4:
        return {2, true};
    case 5:
        return {3, true};
    case 6:
        return {1, false};
    case 7:
        return {1, true};
    case 8:
        return {3, false};
    default:
        return {};
    }
}

PixelTransform combine(PixelTransform first, PixelTransform second)
{
    // A mirror reverses the sense of the turns made before it.
    const int turns = second.mirrored ? second.quarterTurns - first.quarterTurns
                                      : second.quarterTurns + first.quarterTurns;
    return {((turns % 4) + 4) % 4, first.mirrored != second.mirrored};
}

int normaliseAngle(int degrees)
{
    const int remainder = degrees % 360;
    return remainder < 0 ? remainder + 360 : remainder;
}

PixelTransform turnBy(int angleDegrees)
{
    return {normaliseAngle(angleDegrees) / 90 % 4, false};
}

ImageSize transformedSize(ImageSize size, PixelTransform transform)
{
    return transform.swapsSides() ? ImageSize{size.height, size.width} : size;
}

Image transformImage(const Image& source, PixelTransform transform)
{
    if (source.empty())
        return {};
    try {
        if (transform.identity())
            return source.clone();
        const ImageSize size = transformedSize({source.width(), source.height()}, transform);
        Image target = Image::uninitialised(size.width, size.height);
        // Each target pixel looks up its source through the inverse map.
        const PlaceMap from(inverse(transform), size);
        const PixelPlace origin = from(0, 0);
        const PixelPlace right = from(1, 0);
        const long step =
            (right.x - origin.x) * 3L + (right.y - origin.y) * static_cast<long>(source.stride());
        for (int rowTile = 0; rowTile < size.height; rowTile += kTile) {
            for (int columnTile = 0; columnTile < size.width; columnTile += kTile) {
                const int rowEnd = std::min(rowTile + kTile, size.height);
                const int columnEnd = std::min(columnTile + kTile, size.width);
                for (int y = rowTile; y < rowEnd; ++y) {
                    std::uint8_t* out = target.row(y) + static_cast<std::size_t>(columnTile) * 3;
                    const PixelPlace first = from(columnTile, y);
                    long at = first.y * static_cast<long>(source.stride()) + first.x * 3L;
                    for (int x = columnTile; x < columnEnd; ++x, out += 3, at += step) {
                        const std::uint8_t* in = source.data() + at;
                        out[0] = in[0];
                        out[1] = in[1];
                        out[2] = in[2];
                    }
                }
            }
        }
        return target;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

int orientationFromExif(std::span<const std::uint8_t> tiff)
{
    using detail::has;
    // TIFF 6.0, section 2: byte order, 42, offset of IFD0; each IFD entry is
    // 12 bytes: tag, type, count, value (a SHORT sits in its first 2 bytes).
    if (tiff.size() < 8)
        return 1;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    auto read16 = [&](std::size_t at) {
        return little ? detail::le16(tiff, at) : detail::be16(tiff, at);
    };
    auto read32 = [&](std::size_t at) {
        return little ? detail::le32(tiff, at) : detail::be32(tiff, at);
    };
    if (read16(2) != 42)
        return 1;
    const std::size_t directory = read32(4);
    if (!has(tiff, directory, 2))
        return 1;
    const std::size_t entries = read16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + 12 * i;
        if (!has(tiff, entry, 12))
            return 1;
        if (read16(entry) != 0x0112)
            continue;
        constexpr std::uint16_t kShort = 3;
        if (read16(entry + 2) != kShort || read32(entry + 4) < 1)
            return 1;
        const int value = read16(entry + 8);
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

int orientationFromExifBlock(std::span<const std::uint8_t> block)
{
    if (block.size() >= sizeof kExifId && std::memcmp(block.data(), kExifId, sizeof kExifId) == 0)
        block = block.subspan(sizeof kExifId);
    return orientationFromExif(block);
}

} // namespace pf::imaging
