/*
 * Makes a synthetic RGB picture from layers of value noise at several cell sizes, plus a per-pixel
 * hash for grain. Every layer and the grain derive from the seed, so the same width, height and
 * seed give the same picture. photoLike mixes the layers into a brightness and two colour offsets,
 * then rounds and clamps each channel to 0..255.
 */
#include "PhotoLike.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pf::bench {

namespace {

// Mixes the bits of x with shifts and multiplies. Both the lattice values and the grain take their
// randomness from it, so the output depends only on the inputs.
std::uint32_t hash(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Value noise: random values on a lattice of `cell` pixels, smoothly
// interpolated, in -1..1.
class Noise {
public:
    Noise(int width, int height, int cell, std::uint32_t seed)
        : m_cell(cell), m_columns(width / cell + 2), m_rows(height / cell + 2),
          m_values(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows))
    {
        // The low 16 bits, 0..65535, divided by 32767.5 give 0..2; subtracting 1 gives -1..1.
        for (std::size_t i = 0; i < m_values.size(); ++i)
            m_values[i] = static_cast<float>(
                              hash(static_cast<std::uint32_t>(i) * 2654435761U ^ seed) & 0xFFFF) /
                              32767.5f -
                          1.0f;
    }

    float at(int x, int y) const
    {
        const int column = x / m_cell, row = y / m_cell;
        // fx and fy are the position inside the cell, 0..1, eased by smooth so the noise has no
        // visible creases at lattice lines.
        const float fx = smooth(static_cast<float>(x % m_cell) / static_cast<float>(m_cell));
        const float fy = smooth(static_cast<float>(y % m_cell) / static_cast<float>(m_cell));
        const float* top =
            &m_values[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) +
                      static_cast<std::size_t>(column)];
        const float* bottom = top + m_columns;
        // Interpolates along x on the upper and lower lattice rows, then between those two along
        // y.
        const float upper = top[0] + (top[1] - top[0]) * fx;
        const float lower = bottom[0] + (bottom[1] - bottom[0]) * fx;
        return upper + (lower - upper) * fy;
    }

private:
    // t*t*(3-2t) is 0 at 0, 0.5 at 0.5 and 1 at 1, with zero slope at both ends.
    static float smooth(float t) { return t * t * (3 - 2 * t); }

    int m_cell;
    int m_columns;
    int m_rows;
    std::vector<float> m_values;
};

std::uint8_t channel(float value)
{
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

imaging::Image photoLike(int width, int height, std::uint32_t seed)
{
    // seed*11+1 to +7 gives each layer its own lattice values; seed 7 uses 78 to 84.
    const Noise large(width, height, 700, seed * 11 + 1);
    const Noise medium(width, height, 160, seed * 11 + 2);
    const Noise small(width, height, 31, seed * 11 + 3);
    const Noise texture(width, height, 5, seed * 11 + 4);
    const Noise hueA(width, height, 450, seed * 11 + 5);
    const Noise hueB(width, height, 380, seed * 11 + 6);
    const Noise regions(width, height, 260, seed * 11 + 7);

    imaging::Image picture = imaging::Image::uninitialised(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = picture.row(y);
        for (int x = 0; x < width; ++x, out += 3) {
            // A region boundary: a sharp step in brightness and colour, as
            // between sky and a roof, with more texture on one side.
            const bool inside = regions.at(x, y) > 0.15f;
            // The grain hashes the pixel index rather than a lattice, so it changes from pixel to
            // pixel. The low 8 bits scale to -0.5..0.5, which becomes up to ±10 in brightness.
            const float grainSeed =
                static_cast<float>(hash(static_cast<std::uint32_t>(y * width + x) ^ seed) & 0xFF) /
                    255.0f -
                0.5f;
            const float detail =
                texture.at(x, y) * (inside ? 22.0f : 7.0f) + small.at(x, y) * 18.0f;
            const float light = 120.0f + large.at(x, y) * 60.0f + medium.at(x, y) * 30.0f + detail +
                                (inside ? -35.0f : 25.0f) + grainSeed * 20.0f;
            const float a = hueA.at(x, y) * 40.0f + (inside ? 18.0f : -10.0f);
            const float b = hueB.at(x, y) * 40.0f + (inside ? -12.0f : 20.0f);
            // a lifts red and lowers green, and b lifts blue and lowers green. channel clamps, so
            // extreme values saturate at 0 or 255.
            out[0] = channel(light + a);
            out[1] = channel(light - 0.4f * a - 0.3f * b);
            out[2] = channel(light + b);
        }
    }
    return picture;
}

} // namespace pf::bench
