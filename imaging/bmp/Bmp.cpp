#include "imaging/bmp/Bmp.h"

#include "common/Reasons.h"
#include "imaging/detail/Allocate.h"
#include "imaging/detail/Bytes.h"
#include "imaging/detail/FileIo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>

// Field layouts follow Microsoft's documentation of BITMAPFILEHEADER,
// BITMAPCOREHEADER, BITMAPINFOHEADER, BITMAPV4HEADER and BITMAPV5HEADER, and
// of the RLE4/RLE8 compressed formats ("Bitmap Compression").

namespace pf::imaging {

using detail::Bytes;
using detail::has;
using detail::le16;
using detail::le32;
using detail::le32s;

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    static Channel from(std::uint32_t mask)
    {
        Channel channel;
        channel.mask = mask;
        if (mask != 0) {
            channel.shift = std::countr_zero(mask);
            channel.bits = std::popcount(mask);
        }
        return channel;
    }

    std::uint8_t extract(std::uint32_t pixel) const
    {
        if (bits == 0)
            return 0;
        const std::uint32_t value = (pixel & mask) >> shift;
        if (bits >= 8)
            return static_cast<std::uint8_t>(value >> (bits - 8));
        const std::uint32_t maximum = (1u << bits) - 1;
        return static_cast<std::uint8_t>((value * 255 + maximum / 2) / maximum);
    }
};

struct DibLayout {
    int width = 0;
    int height = 0; // colour rows only
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    std::array<Channel, 3> channels; // red, green, blue
    std::array<Rgb, 256> palette{};
    std::size_t paletteStart = 0; // offset (within the DIB) of the palette's first entry
    std::size_t paletteEntrySize = 4;
    std::size_t paletteEnd = 0; // offset (within the DIB) just after the palette
};

Result<DibLayout> parseDib(Bytes dib, bool icon)
{
    if (!has(dib, 0, 4))
        return fail(Reason::BmpHeaderTruncated);
    const std::uint32_t headerSize = le32(dib, 0);
    const bool core = headerSize == 12;
    if (!core && (headerSize < 16 || headerSize > 4096))
        return fail(Reason::BmpHeaderSizeUnknown, headerSize);
    if (!has(dib, 0, core ? 12 : std::min<std::uint32_t>(headerSize, 40)))
        return fail(Reason::BmpHeaderTruncated);

    DibLayout layout;
    std::int64_t height = 0;
    if (core) {
        layout.width = le16(dib, 4);
        height = le16(dib, 6);
        layout.bitCount = le16(dib, 10);
    } else {
        layout.width = le32s(dib, 4);
        height = le32s(dib, 8);
        layout.bitCount = le16(dib, 14);
        if (headerSize >= 20)
            layout.compression = le32(dib, 16);
    }
    if (height < 0) {
        layout.topDown = true;
        height = -height;
    }
    if (icon)
        height /= 2;
    if (layout.width <= 0 || height <= 0)
        return fail(Reason::BmpNoPixels);
    if (height > kMaxSide || layout.width > kMaxSide)
        return fail(Reason::PictureSideTooLarge, "BMP", layout.width, height);
    layout.height = static_cast<int>(height);

    const int bits = layout.bitCount;
    switch (layout.compression) {
    case kRgb:
        if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 &&
            bits != 32)
            return fail(Reason::BmpBitDepthUnsupported, bits);
        break;
    case kRle8:
        if (bits != 8)
            return fail(Reason::BmpRle8Needs8Bits);
        break;
    case kRle4:
        if (bits != 4)
            return fail(Reason::BmpRle4Needs4Bits);
        break;
    case kBitFields:
    case kAlphaBitFields:
        if (bits != 16 && bits != 32)
            return fail(Reason::BmpBitFieldsNeed16Or32Bits);
        break;
    default:
        return fail(Reason::BmpCompressionUnsupported, layout.compression);
    }

    std::size_t afterHeader = headerSize;
    if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
        // Masks live inside headers of 52 bytes and more, otherwise right
        // after the 40-byte header.
        const std::size_t maskOffset = 40;
        if (headerSize < 52)
            afterHeader = maskOffset + (layout.compression == kAlphaBitFields ? 16 : 12);
        if (!has(dib, maskOffset, 12))
            return fail(Reason::BmpBitFieldsTruncated);
        for (int i = 0; i < 3; ++i)
            layout.channels[static_cast<std::size_t>(i)] =
                Channel::from(le32(dib, maskOffset + 4 * static_cast<std::size_t>(i)));
    } else if (bits == 16) {
        layout.channels = {Channel::from(0x7C00), Channel::from(0x03E0), Channel::from(0x001F)};
    } else if (bits == 32) {
        layout.channels = {Channel::from(0xFF0000), Channel::from(0x00FF00),
                           Channel::from(0x0000FF)};
    }

    // Palette: indexed pictures always have one; deeper ones may carry an
    // optional table (colours used) that only moves the pixel data.
    const std::size_t entrySize = core ? 3 : 4;
    std::uint32_t declared = (!core && headerSize >= 36) ? le32(dib, 32) : 0;
    std::size_t entries = 0;
    if (bits <= 8)
        entries = declared == 0 ? (std::size_t{1} << bits) : std::min<std::size_t>(declared, 256);
    else
        entries = std::min<std::uint32_t>(declared, 1u << 16);
    layout.paletteStart = afterHeader;
    layout.paletteEntrySize = entrySize;
    layout.paletteEnd = afterHeader + entries * entrySize;
    if (bits <= 8) {
        // Colours missing from a short table stay black, as do indices past
        // the table.
        for (std::size_t i = 0; i < entries && i < 256; ++i) {
            const std::size_t offset = afterHeader + i * entrySize;
            if (!has(dib, offset, 3))
                break;
            layout.palette[i] = Rgb{dib[offset + 2], dib[offset + 1], dib[offset]};
        }
    }
    return layout;
}

std::size_t rowBytes(const DibLayout& layout)
{
    return (static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.bitCount) +
            31) /
           32 * 4;
}

void decodeRow(const DibLayout& layout, const std::uint8_t* in, std::uint8_t* out)
{
    const int width = layout.width;
    switch (layout.bitCount) {
    case 24:
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        return;
    case 32:
    case 16: {
        const bool wide = layout.bitCount == 32;
        const auto& [red, green, blue] = layout.channels;
        const bool plain =
            wide && red.mask == 0xFF0000 && green.mask == 0xFF00 && blue.mask == 0xFF;
        for (int x = 0; x < width; ++x, out += 3) {
            if (plain) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                in += 4;
                continue;
            }
            std::uint32_t pixel = 0;
            if (wide) {
                pixel = le32(Bytes(in, 4), 0);
                in += 4;
            } else {
                pixel = le16(Bytes(in, 2), 0);
                in += 2;
            }
            out[0] = red.extract(pixel);
            out[1] = green.extract(pixel);
            out[2] = blue.extract(pixel);
        }
        return;
    }
    default: {
        const int bits = layout.bitCount;
        const int perByte = 8 / bits;
        const unsigned mask = (1u << bits) - 1;
        for (int x = 0; x < width; ++x, out += 3) {
            const int shift = 8 - bits * (x % perByte + 1);
            const unsigned index = (in[x / perByte] >> shift) & mask;
            const Rgb colour = layout.palette[index];
            out[0] = colour.r;
            out[1] = colour.g;
            out[2] = colour.b;
        }
        return;
    }
    }
}

// Hands rows to a receiver in the order the file stores them, each black
// until pixels land in it.
class RowOut {
public:
    RowOut(RowReceiver& receiver, std::vector<std::uint8_t>& row, int height)
        : m_receiver(receiver), m_row(row), m_height(height)
    {
    }
    std::uint8_t* row() { return m_row.data(); }
    int sent() const { return m_sent; }
    // Sends the row in work and starts the next one black.
    void send()
    {
        if (m_sent >= m_height)
            return;
        m_receiver.take(m_row.data());
        std::fill(m_row.begin(), m_row.end(), std::uint8_t{0});
        ++m_sent;
    }
    // Sends rows until `rows` have been sent.
    void sendUpTo(int rows)
    {
        while (m_sent < std::min(rows, m_height))
            send();
    }

private:
    RowReceiver& m_receiver;
    std::vector<std::uint8_t>& m_row;
    int m_height;
    int m_sent = 0;
};

// Runs an RLE4 or RLE8 stream, one row after the other in the order the
// file stores them; a delta skips rows, which stay black like every pixel
// the stream leaves out.
Status decodeRle(const DibLayout& layout, Bytes data, RowOut& out)
{
    const bool four = layout.compression == kRle4;
    const int width = layout.width;
    const int height = layout.height;
    int x = 0;
    int y = 0; // stream row, 0 = first row stored
    std::size_t at = 0;
    auto put = [&](unsigned index) {
        if (x < width && y < height) {
            const Rgb colour = layout.palette[index & 0xFF];
            std::uint8_t* pixel = out.row() + static_cast<std::size_t>(x) * 3;
            pixel[0] = colour.r;
            pixel[1] = colour.g;
            pixel[2] = colour.b;
        }
        ++x;
    };
    auto moveDown = [&](int rows) {
        y += rows;
        out.sendUpTo(y);
    };
    while (y < height) {
        if (!has(data, at, 2))
            return fail(Reason::BmpRleWithoutEndMarker);
        const unsigned count = data[at];
        const unsigned value = data[at + 1];
        at += 2;
        if (count > 0) {
            // A run; RLE4 alternates the two nibbles of the value.
            for (unsigned i = 0; i < count && x < width; ++i)
                put(four ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            moveDown(1);
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (!has(data, at, 2))
                return fail(Reason::BmpRleWithoutEndMarker);
            x += data[at];
            moveDown(data[at + 1]);
            at += 2;
        } else { // absolute run of `value` pixels, padded to a 16-bit boundary
            const std::size_t bytes = four ? (value + 1) / 2 : value;
            if (!has(data, at, bytes))
                return fail(Reason::BmpRleWithoutEndMarker);
            for (unsigned i = 0; i < value; ++i) {
                const std::uint8_t byte = data[at + (four ? i / 2 : i)];
                put(four ? ((i % 2 == 0) ? byte >> 4 : byte & 0x0F) : byte);
            }
            at += (bytes + 1) & ~std::size_t{1};
        }
    }
    out.sendUpTo(height);
    return {};
}

// The pixels of a DIB, row by row in the order stored, to the receiver.
Status decodePixelRows(const DibLayout& layout, Bytes pixels, RowReceiver& receiver)
{
    const bool compressed = layout.compression == kRle4 || layout.compression == kRle8;
    const std::size_t stride = rowBytes(layout);
    if (!compressed) {
        // The last row may lack its padding: some writers stop at the last
        // pixel.
        const std::size_t lastRow =
            (static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.bitCount) +
             7) /
            8;
        if (pixels.size() / stride < static_cast<std::size_t>(layout.height - 1) ||
            pixels.size() - stride * static_cast<std::size_t>(layout.height - 1) < lastRow)
            return fail(Reason::BmpPixelDataTruncated);
    }
    std::vector<std::uint8_t> row;
    try {
        row.assign(static_cast<std::size_t>(layout.width) * 3, 0);
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryForPictureOfSize, layout.width, layout.height);
    }
    if (Status begun = receiver.begin({layout.width, layout.height},
                                      layout.topDown ? RowOrder::TopDown : RowOrder::BottomUp);
        !begun)
        return begun;
    RowOut out(receiver, row, layout.height);
    if (compressed)
        return decodeRle(layout, pixels, out);
    for (int stored = 0; stored < layout.height; ++stored) {
        decodeRow(layout, pixels.data() + stride * static_cast<std::size_t>(stored), out.row());
        out.send();
    }
    return {};
}

Result<Image> decodePixels(const DibLayout& layout, Bytes pixels, const char* format)
{
    WholePicture whole(format);
    if (Status decoded = decodePixelRows(layout, pixels, whole); !decoded)
        return fail(decoded.error());
    return whole.picture();
}

} // namespace

bool looksLikeBmp(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

namespace {

// The file header's check and the bitmap header behind it.
Result<DibLayout> readBmpLayout(std::span<const std::uint8_t> bytes)
{
    if (!looksLikeBmp(bytes))
        return fail(Reason::NotABmp);
    if (!has(bytes, 0, kFileHeaderSize))
        return fail(Reason::BmpHeaderTruncated);
    return parseDib(bytes.subspan(kFileHeaderSize), false);
}

// The bytes the pixels take when they are not compressed; for RLE, the two
// bytes of the shortest stream.
std::size_t pixelDataBytes(const DibLayout& layout)
{
    if (layout.compression == kRle4 || layout.compression == kRle8)
        return 2;
    return rowBytes(layout) * static_cast<std::size_t>(layout.height);
}

// Where the pixels begin. The file header states it, and a well-formed file's
// pixels follow its palette. Some writers state the offset as if there were
// no palette (14 plus the info header's size), so it points into the palette
// and read from there the picture comes out shifted under a row of palette
// bytes: then, when the file holds the whole pixel data right after the
// palette, the pixels are read from there, as image viewers that place the
// pixels after the palette read such files. When only the stated offset leaves
// room for the pixels, the palette is shorter than its count says and the
// offset is right: the palette ends where the pixels begin. An offset inside
// the info header is never right.
std::size_t pixelDataOffset(Bytes bytes, DibLayout& layout)
{
    const std::size_t stated = le32(bytes, 10);
    const std::size_t paletteEnd = kFileHeaderSize + layout.paletteEnd;
    if (stated >= paletteEnd)
        return stated;
    const std::size_t needed = pixelDataBytes(layout);
    const std::size_t paletteStart = kFileHeaderSize + layout.paletteStart;
    const bool roomAfterPalette = paletteEnd <= bytes.size() && bytes.size() - paletteEnd >= needed;
    if (roomAfterPalette || stated < paletteStart)
        return paletteEnd;
    // Entries from the pixels on were never written: they stay black.
    const std::size_t kept = (stated - paletteStart) / layout.paletteEntrySize;
    for (std::size_t i = kept; i < layout.palette.size(); ++i)
        layout.palette[i] = Rgb{};
    return stated;
}

} // namespace

Result<ImageSize> probeBmp(std::span<const std::uint8_t> bytes)
{
    Result<DibLayout> layout = readBmpLayout(bytes);
    if (!layout)
        return fail(layout.error());
    return ImageSize{layout->width, layout->height};
}

Status decodeBmpRows(std::span<const std::uint8_t> bytes, RowReceiver& receiver)
{
    Result<DibLayout> layout = readBmpLayout(bytes);
    if (!layout)
        return fail(layout.error());
    const std::size_t pixelOffset = pixelDataOffset(bytes, *layout);
    if (pixelOffset >= bytes.size())
        return fail(Reason::BmpPixelDataPastEnd);
    return decodePixelRows(*layout, bytes.subspan(pixelOffset), receiver);
}

Result<Image> decodeBmp(std::span<const std::uint8_t> bytes)
{
    WholePicture whole("BMP");
    if (Status decoded = decodeBmpRows(bytes, whole); !decoded)
        return fail(decoded.error());
    return whole.picture();
}

namespace detail {

Result<ImageSize> probeIconDib(std::span<const std::uint8_t> dib)
{
    Result<DibLayout> layout = parseDib(dib, true);
    if (!layout)
        return fail(layout.error());
    return ImageSize{layout->width, layout->height};
}

Result<Image> decodeIconDib(std::span<const std::uint8_t> dib)
{
    Result<DibLayout> layout = parseDib(dib, true);
    if (!layout)
        return fail(layout.error());
    if (layout->paletteEnd > dib.size())
        return fail(Reason::IconColourTableTruncated);
    return decodePixels(*layout, dib.subspan(layout->paletteEnd), "ICO");
}

} // namespace detail

Result<std::vector<std::uint8_t>> encodeBmp(const Image& image)
{
    if (image.empty())
        return fail(Reason::EmptyPictureAsBmp);
    const std::size_t width = static_cast<std::size_t>(image.width());
    const std::size_t height = static_cast<std::size_t>(image.height());
    const std::size_t stride = 3 * width + width % 4;
    const std::size_t pixelBytes = stride * height;
    if (pixelBytes > 0xFFFFFFFFu - 54)
        return fail(Reason::PictureTooLargeForBmp);
    std::vector<std::uint8_t> out;
    try {
        out.assign(54 + pixelBytes, 0);
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryToWriteBmp);
    }
    std::uint8_t* header = out.data();
    header[0] = 'B';
    header[1] = 'M';
    detail::putLe32(header + 2, static_cast<std::uint32_t>(54 + pixelBytes));
    detail::putLe32(header + 10, 54);
    detail::putLe32(header + 14, 40);
    detail::putLe32(header + 18, static_cast<std::uint32_t>(width));
    detail::putLe32(header + 22, static_cast<std::uint32_t>(height));
    detail::putLe16(header + 26, 1);
    detail::putLe16(header + 28, 24);
    detail::putLe32(header + 34, static_cast<std::uint32_t>(pixelBytes));
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* in = image.row(static_cast<int>(height - 1 - y));
        std::uint8_t* row = out.data() + 54 + y * stride;
        for (std::size_t x = 0; x < width; ++x, in += 3, row += 3) {
            row[0] = in[2];
            row[1] = in[1];
            row[2] = in[0];
        }
    }
    return out;
}

Status writeBmpFile(const std::string& path, const Image& image)
{
    Result<std::vector<std::uint8_t>> bytes = encodeBmp(image);
    if (!bytes)
        return fail(bytes.error());
    return detail::writeFile(path, *bytes);
}

} // namespace pf::imaging
