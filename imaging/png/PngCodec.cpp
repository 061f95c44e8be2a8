/*
 * Decodes PNG bytes from memory into 8-bit RGB pixels with libpng. probePng checks the signature
 * and the IHDR size. RgbRows::start then builds libpng's structures around a PngIo source, reads
 * the header and sets transformations so each output row is width * 3 bytes. After that, readWhole
 * or the row loop in decodePngRows pulls the pixels. Every libpng call runs inside pngGuarded, so
 * a libpng error becomes a failure carrying the message that pngOnError wrote into source.message.
 * RgbRows must stay at one address from start to the last read, because libpng keeps a pointer to
 * its source.
 */
#include "imaging/png/PngCodec.h"

#include "common/Reasons.h"
#include "imaging/detail/Allocate.h"
#include "imaging/detail/Bytes.h"
#include "imaging/png/PngIo.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace pf::imaging {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

} // namespace

bool looksLikePng(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

Result<ImageSize> probePng(std::span<const std::uint8_t> bytes)
{
    if (!looksLikePng(bytes))
        return fail(Reason::NotAPng);
    // Bytes 8..23 must be present: IHDR's length and type, then width at 16 and height at 20. For
    // example, a 24-byte file passes this check, while a 23-byte one is reported truncated.
    if (!detail::has(bytes, 8, 16) || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return fail(Reason::PngHeaderTruncated);
    const std::uint32_t width = detail::be32(bytes, 16);
    const std::uint32_t height = detail::be32(bytes, 20);
    if (width == 0 || height == 0)
        return fail(Reason::PictureHasNoPixels, "PNG");
    // Oversized sides are refused here, before libpng or any pixel buffer allocates anything.
    if (width > kMaxSide || height > kMaxSide)
        return fail(Reason::PictureSideTooLarge, "PNG", width, height);
    return ImageSize{static_cast<int>(width), static_cast<int>(height)};
}

namespace {

// libpng reading a file as 8-bit RGB rows, its header read and its
// transformations set. Not movable: libpng keeps the address of source.
struct RgbRows {
    // Declared before reader, so it is destroyed after it: libpng's structures are freed while the
    // PngIo they point at still exists.
    detail::PngIo source;
    detail::PngReader reader;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool interlaced = false;

    explicit RgbRows(std::span<const std::uint8_t> bytes) : source{bytes} {}
    RgbRows(const RgbRows&) = delete;
    RgbRows& operator=(const RgbRows&) = delete;

    Status start();
};

Status RgbRows::start()
{
    const std::span<const std::uint8_t> bytes = source.input;
    // The header's own reasons (no pixels, sides above kMaxSide) before
    // libpng's limits give a bare "invalid IHDR".
    if (Result<ImageSize> size = probePng(bytes); !size)
        return fail(size.error());
    // libpng allocates a chunk's declared length before reading it, so lengths that overrun the
    // bytes are rejected first.
    if (!detail::pngChunksFit(bytes, detail::ChunksUpTo::ImageData))
        return fail(Reason::PngDataTruncated);
    // &source is the error pointer: pngOnError writes the reason into source.message, and
    // pngGuarded returns false.
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, detail::pngOnError,
                                        detail::pngOnWarning);
    if (!reader.png)
        return fail(Reason::NoMemoryToReadPng);
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return fail(Reason::NoMemoryToReadPng);
    png_set_read_fn(reader.png, &source, detail::pngReadFromMemory);
    detail::pngLimitMemory(reader.png);
    detail::pngSkipUnusedChunks(reader.png);

    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    const bool headerRead = detail::pngGuarded(reader.png, [&] {
        png_read_info(reader.png, reader.info);
        png_get_IHDR(reader.png, reader.info, &width, &height, &bitDepth, &colourType, &interlace,
                     nullptr, nullptr);
    });
    if (!headerRead)
        return fail(source.message);
    // Checked again on the values libpng read, as width and height are used for every buffer size
    // below.
    if (width > kMaxSide || height > kMaxSide)
        return fail(Reason::PictureSideTooLarge, "PNG", width, height);
    interlaced = interlace != PNG_INTERLACE_NONE;

    std::size_t rowBytes = 0;
    const bool transformed = detail::pngGuarded(reader.png, [&] {
        png_structp png = reader.png;
        if (colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(png);
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
            if (bitDepth < 8)
                png_set_expand_gray_1_2_4_to_8(png);
            png_set_gray_to_rgb(png);
        }
        // Alpha from the colour type, and the alpha that expanding a
        // palette with a transparency chunk adds, are both dropped.
        png_set_strip_alpha(png);
        // 16-bit samples become 8-bit ones; grey and palette expansion above already yield three
        // channels.
        png_set_strip_16(png);
        png_set_interlace_handling(png);
        // Applies the transformations to info, so png_get_rowbytes reports the transformed row
        // size rather than the stored one.
        png_read_update_info(png, reader.info);
        rowBytes = png_get_rowbytes(png, reader.info);
    });
    if (!transformed)
        return fail(source.message);
    // Only 3 bytes per pixel are accepted; for example, a 100-pixel-wide file must report 300 row
    // bytes, and any other layout fails instead of overrunning the rows.
    if (rowBytes != static_cast<std::size_t>(width) * 3)
        return fail(Reason::PngColourFormatUnsupported);
    return {};
}

// An interlaced file's rows are complete only after its last pass, so it is
// read whole.
Result<Image> readWhole(RgbRows& rows)
{
    Result<Image> allocated =
        detail::allocateImage(static_cast<int>(rows.width), static_cast<int>(rows.height), "PNG");
    if (!allocated)
        return allocated;
    Image image = std::move(allocated).value();
    std::vector<png_bytep> pointers;
    try {
        pointers.resize(rows.height);
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryToDecodePng);
    }
    for (std::size_t y = 0; y < pointers.size(); ++y)
        pointers[y] = image.row(static_cast<int>(y));
    // pointers lives outside the guarded body, so a libpng jump out of png_read_image skips no
    // destructor.
    if (!detail::pngGuarded(rows.reader.png,
                            [&] { png_read_image(rows.reader.png, pointers.data()); }))
        return fail(rows.source.message);
    return image;
}

} // namespace

Result<Image> decodePng(std::span<const std::uint8_t> bytes)
{
    RgbRows rows(bytes);
    if (Status started = rows.start(); !started)
        return fail(started.error());
    return readWhole(rows);
}

bool pngReadsRowByRow(std::span<const std::uint8_t> bytes)
{
    // IHDR's interlace method, the last of its 13 bytes (at 8 + 8 + 12).
    return looksLikePng(bytes) && detail::has(bytes, 28, 1) && bytes[28] == 0;
}

Status decodePngRows(std::span<const std::uint8_t> bytes, RowReceiver& receiver)
{
    RgbRows rows(bytes);
    if (Status started = rows.start(); !started)
        return started;
    const ImageSize size{static_cast<int>(rows.width), static_cast<int>(rows.height)};
    // The whole picture is decoded before receiver.begin, so a decoding failure never leaves the
    // receiver begun without rows.
    if (rows.interlaced) {
        Result<Image> whole = readWhole(rows);
        if (!whole)
            return fail(whole.error());
        if (Status begun = receiver.begin(size, RowOrder::TopDown); !begun)
            return begun;
        for (int y = 0; y < whole->height(); ++y)
            receiver.take(whole->row(y));
        return {};
    }
    std::vector<std::uint8_t> row;
    try {
        // Allocated before begin, so running out of memory fails before the receiver has been
        // started.
        row.resize(static_cast<std::size_t>(size.width) * 3);
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryToDecodePng);
    }
    if (Status begun = receiver.begin(size, RowOrder::TopDown); !begun)
        return begun;
    // The receiver is called between the guarded reads, never while libpng
    // may jump.
    for (png_uint_32 y = 0; y < rows.height; ++y) {
        if (!detail::pngGuarded(rows.reader.png,
                                [&] { png_read_row(rows.reader.png, row.data(), nullptr); }))
            return fail(rows.source.message);
        // The same buffer is overwritten by the next png_read_row, so the pointer handed over is
        // only valid until the next iteration.
        receiver.take(row.data());
    }
    return {};
}

} // namespace pf::imaging
