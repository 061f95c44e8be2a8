#pragma once
// Image: a movable RGB raster, 8 bits a channel, rows top to bottom, each row
// width * 3 bytes in the order R, G, B with no padding. The value every
// imaging function takes and returns; it holds no global state and may be
// used on any thread.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace pf::imaging {

// The largest side a picture may have; larger ones are refused when their
// header is read, before pixel memory is taken.
constexpr int kMaxSide = 32767;

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Image {
public:
    Image() = default;

    // A black width x height picture. Sides must lie in 1..kMaxSide (callers
    // check; see kMaxSide), or both be 0 for an empty picture.
    Image(int width, int height) : Image(uninitialised(width, height))
    {
        if (m_pixels)
            std::memset(m_pixels.get(), 0, byteSize());
    }

    // A picture whose pixels the caller is about to overwrite completely
    // (decoders, scalers): skips clearing the memory.
    static Image uninitialised(int width, int height)
    {
        Image image;
        if (width > 0 && height > 0) {
            image.m_width = width;
            image.m_height = height;
            image.m_pixels = std::make_unique_for_overwrite<std::uint8_t[]>(image.byteSize());
        }
        return image;
    }

    Image(Image&&) noexcept = default;
    Image& operator=(Image&&) noexcept = default;
    // Copies are explicit, so a large raster is never duplicated by accident.
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image clone() const
    {
        Image copy = uninitialised(m_width, m_height);
        if (m_pixels)
            std::memcpy(copy.m_pixels.get(), m_pixels.get(), byteSize());
        return copy;
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return !m_pixels; }
    std::size_t stride() const { return static_cast<std::size_t>(m_width) * 3; }
    std::size_t byteSize() const { return stride() * static_cast<std::size_t>(m_height); }

    std::uint8_t* data() { return m_pixels.get(); }
    const std::uint8_t* data() const { return m_pixels.get(); }
    std::uint8_t* row(int y) { return m_pixels.get() + stride() * static_cast<std::size_t>(y); }
    const std::uint8_t* row(int y) const
    {
        return m_pixels.get() + stride() * static_cast<std::size_t>(y);
    }

    Rgb pixel(int x, int y) const
    {
        const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * 3;
        return {p[0], p[1], p[2]};
    }
    void setPixel(int x, int y, Rgb colour)
    {
        std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * 3;
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
    }

    // Same size and same pixels.
    bool samePixels(const Image& other) const
    {
        return m_width == other.m_width && m_height == other.m_height &&
               (byteSize() == 0 || std::memcmp(data(), other.data(), byteSize()) == 0);
    }

private:
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<std::uint8_t[]> m_pixels;
};

} // namespace pf::imaging
