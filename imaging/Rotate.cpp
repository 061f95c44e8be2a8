/*
 * Turns a picture of three bytes per pixel by a multiple of 90 degrees clockwise. rotateImage
 * normalises the angle and returns an empty Image for an empty source or an angle that is not a
 * right angle. Otherwise it clones the source at 0 degrees. At 180 it mirrors both rows and
 * columns into a target of the same size. At 90 and 270 it fills a target with width and height
 * swapped through quarterTurn. Running out of memory surfaces as bad_alloc and gives an empty
 * Image.
 */
#include "imaging/Rotate.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pf::imaging {

namespace {

// Quarter turns walk the target row by row inside square tiles, so reads and
// writes both stay within a few cache lines.
constexpr int kTile = 64;

void copyPixel(std::uint8_t* to, const std::uint8_t* from)
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

void quarterTurn(const Image& source, Image& target, bool clockwise)
{
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    // Target (column c, row r) takes, clockwise, source (x = r, y = H-1-c);
    // counter-clockwise, source (x = W-1-r, y = c).
    for (int rowTile = 0; rowTile < target.height(); rowTile += kTile) {
        for (int columnTile = 0; columnTile < target.width(); columnTile += kTile) {
            // The last tile is clipped at the edge: a target 100 wide gets column tiles 0..63 and
            // 64..99.
            const int rowEnd = std::min(rowTile + kTile, target.height());
            const int columnEnd = std::min(columnTile + kTile, target.width());
            for (int r = rowTile; r < rowEnd; ++r) {
                std::uint8_t* out = target.row(r) + static_cast<std::size_t>(columnTile) * 3;
                // The source column depends only on the target row, so it is found once per row.
                // With a 3 x 2 source turned clockwise, target (c=0, r=0) reads source x=0, y=1,
                // the pixel "d" in the header's picture.
                const int x = clockwise ? r : sourceWidth - 1 - r;
                for (int c = columnTile; c < columnEnd; ++c, out += 3) {
                    const int y = clockwise ? sourceHeight - 1 - c : c;
                    copyPixel(out, source.row(y) + static_cast<std::size_t>(x) * 3);
                }
            }
        }
    }
}

void halfTurn(const Image& source, Image& target)
{
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* in = source.row(y);
        std::uint8_t* out =
            target.row(source.height() - 1 - y) + static_cast<std::size_t>(width - 1) * 3;
        for (int x = 0; x < width; ++x, in += 3, out -= 3)
            copyPixel(out, in);
    }
}

} // namespace

int normaliseAngle(int degrees)
{
    const int remainder = degrees % 360;
    // C++ keeps the dividend's sign in %, so -90 % 360 is -90, and adding 360 gives 270.
    return remainder < 0 ? remainder + 360 : remainder;
}

Image rotateImage(const Image& source, int angleDegrees)
{
    const int angle = normaliseAngle(angleDegrees);
    if (source.empty() || angle % 90 != 0)
        return {};
    try {
        if (angle == 0)
            return source.clone();
        if (angle == 180) {
            Image target = Image::uninitialised(source.width(), source.height());
            halfTurn(source, target);
            return target;
        }
        // Leaving the target uninitialised is sound because quarterTurn writes every target pixel
        // exactly once.
        Image target = Image::uninitialised(source.height(), source.width());
        // The flag is false only for 270, which is a counter-clockwise quarter turn.
        quarterTurn(source, target, angle == 90);
        return target;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace pf::imaging
