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
    if (!detail::has(bytes, 8, 16) || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return fail(Reason::PngHeaderTruncated);
    const std::uint32_t width = detail::be32(bytes, 16);
    const std::uint32_t height = detail::be32(bytes, 20);
    if (width == 0 || height == 0)
        return fail(Reason::PictureHasNoPixels, "PNG");
    if (width > kMaxSide || height > kMaxSide)
        return fail(Reason::PictureSideTooLarge, "PNG", width, height);
    return ImageSize{static_cast<int>(width), static_cast<int>(height)};
}

Result<Image> decodePng(std::span<const std::uint8_t> bytes)
{
    // The header's own reasons (no pixels, sides above kMaxSide) before
    // libpng's limits give a bare "invalid IHDR".
    if (Result<ImageSize> size = probePng(bytes); !size)
        return fail(size.error());
    if (!detail::pngChunksFit(bytes, detail::ChunksUpTo::ImageData))
        return fail(Reason::PngDataTruncated);
    detail::PngIo source{bytes};
    detail::PngReader reader;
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

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    const bool headerRead = detail::pngGuarded(reader.png, [&] {
        png_read_info(reader.png, reader.info);
        png_get_IHDR(reader.png, reader.info, &width, &height, &bitDepth, &colourType, nullptr,
                     nullptr, nullptr);
    });
    if (!headerRead)
        return fail(source.message);
    if (width > kMaxSide || height > kMaxSide)
        return fail(Reason::PictureSideTooLarge, "PNG", width, height);
    Result<Image> allocated =
        detail::allocateImage(static_cast<int>(width), static_cast<int>(height), "PNG");
    if (!allocated)
        return allocated;
    Image image = std::move(allocated).value();
    std::vector<png_bytep> rows;
    try {
        rows.resize(height);
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryToDecodePng);
    }
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = image.row(static_cast<int>(y));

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
        png_set_strip_16(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, reader.info);
        rowBytes = png_get_rowbytes(png, reader.info);
    });
    if (!transformed)
        return fail(source.message);
    if (rowBytes != image.stride())
        return fail(Reason::PngColourFormatUnsupported);
    if (!detail::pngGuarded(reader.png, [&] { png_read_image(reader.png, rows.data()); }))
        return fail(source.message);
    return image;
}

} // namespace pf::imaging
