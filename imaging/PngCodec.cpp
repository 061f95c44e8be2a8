/*
 * Decodes PNG files from memory into 8-bit RGB images with libpng, and reads their size from the
 * header alone. libpng reads through readFromMemory from a PngSource, which also keeps the message
 * onError writes before it jumps back. Every libpng call runs inside pngGuarded, whose setjmp
 * turns such a jump into false; the caller then fails with that message. Reader destroys libpng's
 * structures on every return.
 */
#include "imaging/PngCodec.h"

#include "imaging/detail/Allocate.h"
#include "imaging/detail/Bytes.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <png.h>

namespace pf::imaging {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

struct PngSource {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    // Filled by onError; snprintf cuts a longer message to 255 characters.
    char message[256] = {};
};

[[noreturn]] void onError(png_structp png, png_const_charp message)
{
    auto *source = static_cast<PngSource *>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "PNG: %s", message);
    png_longjmp(png, 1);
}

// Warnings are ignored; only errors stop a read.
void onWarning(png_structp, png_const_charp) {}

void readFromMemory(png_structp png, png_bytep out, std::size_t count)
{
    auto *source = static_cast<PngSource *>(png_get_io_ptr(png));
    // at never exceeds bytes.size(), so the subtraction cannot wrap, and a read past the end
    // becomes a libpng error.
    if (count > source->bytes.size() - source->at)
        png_error(png, "data is truncated");
    std::memcpy(out, source->bytes.data() + source->at, count);
    source->at += count;
}

// Owns libpng's read structures so every exit path destroys them.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// libpng longjmps to the setjmp in png_jmpbuf; the body holds only trivially
// destructible locals, so the jump skips no destructor.
template <typename Body> bool pngGuarded(png_structp png, Body &&body)
{
    // setjmp returns 0 on the way in and nonzero when onError's png_longjmp comes back here. The
    // jump buffer is set again for each guarded step, because an earlier pngGuarded frame is gone
    // once it returns.
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    body();
    return true;
}

} // namespace

bool looksLikePng(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

Result<ImageSize> probePng(std::span<const std::uint8_t> bytes)
{
    if (!looksLikePng(bytes))
        return fail("not a PNG file");
    // The 16 bytes from offset 8 cover the IHDR chunk's length, its type at 12, and the big-endian
    // width and height at 16 and 20.
    if (!detail::has(bytes, 8, 16) || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return fail("PNG header is truncated or missing");
    const std::uint32_t width = detail::be32(bytes, 16);
    const std::uint32_t height = detail::be32(bytes, 20);
    if (width == 0 || height == 0)
        return fail("PNG picture has no pixels (width or height is 0)");
    if (width > kMaxSide || height > kMaxSide)
        return fail("PNG picture is " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels; sides above 32767 are not supported");
    return ImageSize{static_cast<int>(width), static_cast<int>(height)};
}

Result<Image> decodePng(std::span<const std::uint8_t> bytes)
{
    if (!looksLikePng(bytes))
        return fail("not a PNG file");
    PngSource source{bytes};
    Reader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning);
    if (!reader.png)
        return fail("not enough memory to read the PNG");
    reader.info = png_create_info_struct(reader.png);
    if (!reader.info)
        return fail("not enough memory to read the PNG");
    // All reads go through readFromMemory, which advances source.at.
    png_set_read_fn(reader.png, &source, readFromMemory);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    const bool headerRead = pngGuarded(reader.png, [&] {
        png_read_info(reader.png, reader.info);
        png_get_IHDR(reader.png, reader.info, &width, &height, &bitDepth, &colourType, nullptr,
                     nullptr, nullptr);
    });
    if (!headerRead)
        return fail(source.message);
    // The sides are checked before the image is allocated, so a header claiming huge sides fails
    // without asking for pixel memory.
    if (width > kMaxSide || height > kMaxSide)
        return fail("PNG picture is " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels; sides above 32767 are not supported");
    Result<Image> allocated =
        detail::allocateImage(static_cast<int>(width), static_cast<int>(height), "PNG");
    if (!allocated)
        return allocated;
    Image image = std::move(allocated).value();
    std::vector<png_bytep> rows;
    try {
        rows.resize(height);
    } catch (const std::bad_alloc &) {
        return fail("not enough memory to decode the PNG");
    }
    // Each row pointer aims into the image, so libpng decodes straight into it.
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = image.row(static_cast<int>(y));

    std::size_t rowBytes = 0;
    const bool transformed = pngGuarded(reader.png, [&] {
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
        png_set_strip_16(png);
        // Interlaced files are read with all their passes by the single png_read_image call.
        png_set_interlace_handling(png);
        // Brings the info up to date with the transforms set above, so rowBytes is the length of a
        // transformed row.
        png_read_update_info(png, reader.info);
        rowBytes = png_get_rowbytes(png, reader.info);
    });
    if (!transformed)
        return fail(source.message);
    // After these transforms every colour type ends as 8-bit RGB, three bytes a pixel. A row
    // length other than the image's stride is refused before libpng writes into the rows.
    if (rowBytes != image.stride())
        return fail("PNG colour format is not supported");
    if (!pngGuarded(reader.png, [&] { png_read_image(reader.png, rows.data()); }))
        return fail(source.message);
    return image;
}

} // namespace pf::imaging
