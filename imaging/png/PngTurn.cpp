/*
 * Turns a PNG by a multiple of 90 degrees using libpng, moving the stored samples rather than
 * decoded colours. turnPng checks the file, reads the header and every row into one Samples
 * buffer, and has transformSamples place each pixel into a second buffer sized for the turned
 * picture. It then writes a new PNG whose header, ancillary chunks, texts, EXIF and copyable
 * unknown chunks come from the reader's structures. Work that can raise a libpng error runs inside
 * pngGuarded, which returns false and leaves the reason in io.message. Containers that such work
 * needs are therefore built before each guard.
 */
#include "imaging/png/PngTurn.h"

#include "common/Reasons.h"
#include "imaging/EmbeddedMetadata.h"
#include "imaging/Image.h"
#include "imaging/Orientation.h"
#include "imaging/detail/Allocate.h"
#include "imaging/jpeg/JpegTransform.h"
#include "imaging/png/PngCodec.h"
#include "imaging/png/PngIo.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace pf::imaging {

namespace {

// The stored samples of one picture: rows of pixelBytes-sized pixels.
struct Samples {
    int width = 0;
    int height = 0;
    std::size_t pixelBytes = 0;
    std::vector<std::uint8_t> bytes;
    // One pointer per row into bytes, in the form png_read_image and png_write_image take. A copy
    // of a Samples would still point into the original's bytes.
    std::vector<png_bytep> rows;

    std::size_t stride() const { return static_cast<std::size_t>(width) * pixelBytes; }
    // width, height and pixelBytes must be set first. Returns false when memory runs out.
    bool allocate()
    {
        try {
            bytes.resize(stride() * static_cast<std::size_t>(height));
            rows.resize(static_cast<std::size_t>(height));
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Rows are pointed into bytes only after its final resize, so no reallocation can leave
        // them dangling.
        for (int y = 0; y < height; ++y)
            rows[static_cast<std::size_t>(y)] =
                bytes.data() + stride() * static_cast<std::size_t>(y);
        return true;
    }
};

// Moves every pixel of source to its place in target (already sized).
void transformSamples(const Samples& source, Samples& target, PixelTransform transform)
{
    // Each pixel moves as a whole pixelBytes unit, so palette indices, grey, alpha and 16-bit
    // samples travel unchanged. place gives each source pixel's target coordinates.
    const std::size_t size = source.pixelBytes;
    const PlaceMap place(transform, {source.width, source.height});
    for (int y = 0; y < source.height; ++y) {
        const std::uint8_t* from = source.rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < source.width; ++x, from += size) {
            const PixelPlace to = place(x, y);
            std::memcpy(target.rows[static_cast<std::size_t>(to.y)] +
                            static_cast<std::size_t>(to.x) * size,
                        from, size);
        }
    }
}

// An EXIF block (a TIFF header and its directories, as the eXIf chunk holds
// it) with its orientation set to 1. The JPEG helper does the walking, so
// the block travels inside a minimal JPEG APP1 segment; a block too long
// for one segment is kept as it is.
std::vector<std::uint8_t> exifWithOrientationReset(const png_bytep exif, png_uint_32 size)
{
    std::vector<std::uint8_t> block(exif, exif + size);
    constexpr std::size_t kHeader = 2 + 4 + 6; // SOI, APP1 marker and length, "Exif\0\0"
    // Counts the two length bytes, the six of "Exif\0\0" and the block. A 1000-byte block gives
    // 1008, written as 0x03 0xF0.
    const std::size_t segmentLength = 2 + 6 + block.size();
    // A JPEG segment length is 16 bits, so a longer block is returned as it came.
    if (segmentLength > 0xFFFF)
        return block;
    const std::uint8_t header[kHeader] = {0xFF,
                                          0xD8,
                                          0xFF,
                                          0xE1,
                                          static_cast<std::uint8_t>(segmentLength >> 8),
                                          static_cast<std::uint8_t>(segmentLength & 0xFF),
                                          'E',
                                          'x',
                                          'i',
                                          'f',
                                          0,
                                          0};
    // The header, the block, then the two end-of-image bytes.
    std::vector<std::uint8_t> jpeg(kHeader + block.size() + 2);
    std::memcpy(jpeg.data(), header, kHeader);
    if (!block.empty())
        std::memcpy(jpeg.data() + kHeader, block.data(), block.size());
    jpeg[jpeg.size() - 2] = 0xFF; // end of image
    jpeg[jpeg.size() - 1] = 0xD9;
    // Only block.size() bytes are copied back from behind the header, so the reset must leave the
    // layout in place. If the reset fails, the block stays as read.
    if (resetExifOrientation(jpeg))
        std::memcpy(block.data(), jpeg.data() + kHeader, block.size());
    return block;
}

// Unknown chunks whose name marks them safe to copy (lower-case fourth
// letter) survive a change of the image data; the others do not.
std::vector<png_unknown_chunk> safeToCopy(png_structp png, png_infop info)
{
    std::vector<png_unknown_chunk> kept;
    png_unknown_chunkp chunks = nullptr;
    const int count = png_get_unknown_chunks(png, info, &chunks);
    for (int i = 0; i < count; ++i)
        if ((chunks[i].name[3] & 0x20) != 0)
            kept.push_back(chunks[i]);
    return kept;
}

// Copies the chunks worth keeping from the read picture into the write
// structures. Runs inside a guard: every local is trivially destructible,
// the containers it needs are made by the caller.
void copyChunks(png_structp in, png_infop inInfo, png_structp out, png_infop outInfo,
                bool swapsSides)
{
    png_colorp palette = nullptr;
    int paletteSize = 0;
    // The palette is copied so that the turned indices keep their colours.
    if (png_get_PLTE(in, inInfo, &palette, &paletteSize) != 0)
        png_set_PLTE(out, outInfo, palette, paletteSize);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p transparent = nullptr;
    if (png_get_tRNS(in, inInfo, &alphas, &alphaCount, &transparent) != 0)
        png_set_tRNS(out, outInfo, alphas, alphaCount, transparent);
    if (png_fixed_point gamma = 0; png_get_gAMA_fixed(in, inInfo, &gamma) != 0)
        png_set_gAMA_fixed(out, outInfo, gamma);
    png_fixed_point c[8] = {};
    if (png_get_cHRM_fixed(in, inInfo, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]) != 0)
        png_set_cHRM_fixed(out, outInfo, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
    if (int intent = 0; png_get_sRGB(in, inInfo, &intent) != 0)
        png_set_sRGB(out, outInfo, intent);
    png_charp profileName = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(in, inInfo, &profileName, &compression, &profile, &profileLength) != 0)
        png_set_iCCP(out, outInfo, profileName, compression, profile, profileLength);
    if (png_color_8p bits = nullptr; png_get_sBIT(in, inInfo, &bits) != 0)
        png_set_sBIT(out, outInfo, bits);
    if (png_color_16p background = nullptr; png_get_bKGD(in, inInfo, &background) != 0)
        png_set_bKGD(out, outInfo, background);
    if (png_uint_16p histogram = nullptr; png_get_hIST(in, inInfo, &histogram) != 0)
        png_set_hIST(out, outInfo, histogram);
    png_uint_32 resolutionX = 0;
    png_uint_32 resolutionY = 0;
    int unit = 0;
    // A quarter turn swaps the axes, so 3780 by 2835 per unit becomes 2835 by 3780.
    if (png_get_pHYs(in, inInfo, &resolutionX, &resolutionY, &unit) != 0) {
        png_set_pHYs(out, outInfo, swapsSides ? resolutionY : resolutionX,
                     swapsSides ? resolutionX : resolutionY, unit);
    }
    if (png_sPLT_tp palettes = nullptr; int count = png_get_sPLT(in, inInfo, &palettes))
        png_set_sPLT(out, outInfo, palettes, count);
}

// Texts of one info structure appended to the picture's header.
void copyTexts(png_structp in, png_infop inInfo, png_structp out, png_infop outInfo)
{
    // Texts read before and after the image data both land in the new header.
    png_textp texts = nullptr;
    int count = 0;
    if (png_get_text(in, inInfo, &texts, &count) > 0)
        png_set_text(out, outInfo, texts, count);
}

} // namespace

Result<std::vector<std::uint8_t>> turnPng(std::span<const std::uint8_t> png, int angleDegrees)
{
    // Reduces the angle to 0..359, so 450 acts as 90 and -90 as 270.
    const int angle = normaliseAngle(angleDegrees);
    if (angle % 90 != 0)
        return fail(Reason::TurnNotMultipleOf90);
    if (Result<ImageSize> size = probePng(png); !size)
        return fail(size.error());
    // Every chunk up to the end marker must fit in the data before libpng reads it.
    if (!detail::pngChunksFit(png, detail::ChunksUpTo::End))
        return fail(Reason::PngDataTruncated);
    // The picture as shown is turned: the stored samples move by the eXIf
    // orientation's transform and the turn at once, and the tag becomes 1.
    const PixelTransform transform =
        combine(transformForOrientation(readOrientation(png)), turnBy(angle));

    detail::PngIo io{png};
    detail::PngReader reader;
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, detail::pngOnError,
                                        detail::pngOnWarning);
    if (!reader.png)
        return fail(Reason::NoMemoryToReadPng);
    reader.info = png_create_info_struct(reader.png);
    reader.endInfo = png_create_info_struct(reader.png);
    if (!reader.info || !reader.endInfo)
        return fail(Reason::NoMemoryToReadPng);
    png_set_read_fn(reader.png, &io, detail::pngReadFromMemory);
    detail::pngLimitMemory(reader.png);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    std::size_t rowBytes = 0;
    const bool headerRead = detail::pngGuarded(reader.png, [&] {
        // Unknown chunks must be kept on reading, or safeToCopy would find none.
        png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
        png_read_info(reader.png, reader.info);
        png_get_IHDR(reader.png, reader.info, &width, &height, &bitDepth, &colourType, &interlace,
                     nullptr, nullptr);
        // One byte a pixel for depths below 8, so pixels can move singly;
        // the writer packs them again.
        if (bitDepth < 8)
            png_set_packing(reader.png);
        // With interlace handling, png_read_image returns whole de-interlaced rows.
        if (interlace != PNG_INTERLACE_NONE)
            (void)png_set_interlace_handling(reader.png);
        png_read_update_info(reader.png, reader.info);
        rowBytes = png_get_rowbytes(reader.png, reader.info);
    });
    if (!headerRead)
        return fail(io.message);
    if (width > kMaxSide || height > kMaxSide)
        return fail(Reason::PictureSideTooLarge, "PNG", width, height);
    // The stored samples and their turned copy are held at once.
    if (static_cast<double>(rowBytes) * height * 2 >
        static_cast<double>(detail::pixelMemoryBudget()))
        return fail(Reason::PngTooLargeToTurn);

    Samples source;
    source.width = static_cast<int>(width);
    source.height = static_cast<int>(height);
    // A 100-pixel row of 16-bit RGBA has 800 bytes, giving 8 per pixel. The stride check rejects
    // rows that are not whole pixels.
    source.pixelBytes = rowBytes / width;
    if (source.pixelBytes == 0 || source.stride() != rowBytes)
        return fail(Reason::PngSampleFormatUnsupported);
    Samples turned;
    // A quarter turn swaps the sides: 300 by 200 becomes 200 by 300.
    turned.width = transform.swapsSides() ? source.height : source.width;
    turned.height = transform.swapsSides() ? source.width : source.height;
    turned.pixelBytes = source.pixelBytes;
    if (!source.allocate() || !turned.allocate())
        return fail(Reason::NoMemoryToTurnPng);

    // png_read_end fills endInfo with the chunks behind the image data, which copyTexts and
    // safeToCopy read later.
    if (!detail::pngGuarded(reader.png, [&] {
            png_read_image(reader.png, source.rows.data());
            png_read_end(reader.png, reader.endInfo);
        }))
        return fail(io.message);
    transformSamples(source, turned, transform);

    // What the writer takes from containers is made before its guard.
    std::vector<png_unknown_chunk> unknown = safeToCopy(reader.png, reader.info);
    const std::vector<png_unknown_chunk> unknownAfter = safeToCopy(reader.png, reader.endInfo);
    unknown.insert(unknown.end(), unknownAfter.begin(), unknownAfter.end());
    std::vector<std::uint8_t> exif;
    png_bytep exifIn = nullptr;
    png_uint_32 exifSize = 0;
    const bool hasExif = png_get_eXIf_1(reader.png, reader.info, &exifSize, &exifIn) != 0;
    if (hasExif)
        exif = exifWithOrientationReset(exifIn, exifSize);

    std::vector<std::uint8_t> output;
    try {
        // The input's size plus a margin estimates the output. A failed reserve is reported as a
        // lack of memory.
        output.reserve(png.size() + 1024);
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryToTurnPng);
    }
    // Must be set before the writer runs, since pngWriteToMemory appends to io's output.
    io.output = &output;
    detail::PngWriter writer;
    writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, detail::pngOnError,
                                         detail::pngOnWarning);
    if (!writer.png)
        return fail(Reason::NoMemoryToWritePng);
    writer.info = png_create_info_struct(writer.png);
    if (!writer.info)
        return fail(Reason::NoMemoryToWritePng);
    png_set_write_fn(writer.png, &io, detail::pngWriteToMemory, detail::pngFlushNothing);

    const bool written = detail::pngGuarded(writer.png, [&] {
        // Bit depth, colour type and interlace stay as read. Only the sides change.
        png_set_IHDR(writer.png, writer.info, static_cast<png_uint_32>(turned.width),
                     static_cast<png_uint_32>(turned.height), bitDepth, colourType, interlace,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        copyChunks(reader.png, reader.info, writer.png, writer.info, transform.swapsSides());
        copyTexts(reader.png, reader.info, writer.png, writer.info);
        copyTexts(reader.png, reader.endInfo, writer.png, writer.info);
        if (hasExif)
            png_set_eXIf_1(writer.png, writer.info, static_cast<png_uint_32>(exif.size()),
                           exif.data());
        if (!unknown.empty()) {
            // Needed so that the writer emits the unknown chunks handed to it.
            png_set_keep_unknown_chunks(writer.png, PNG_HANDLE_CHUNK_ALWAYS, nullptr, 0);
            png_set_unknown_chunks(writer.png, writer.info, unknown.data(),
                                   static_cast<int>(unknown.size()));
        }
        png_write_info(writer.png, writer.info);
        // libpng takes write transformations after png_write_info, mirroring the reader's packing
        // and interlace handling.
        if (bitDepth < 8)
            png_set_packing(writer.png);
        if (interlace != PNG_INTERLACE_NONE)
            (void)png_set_interlace_handling(writer.png);
        // Writes the turned rows, not the source rows.
        png_write_image(writer.png, turned.rows.data());
        png_write_end(writer.png, writer.info);
    });
    if (!written)
        return fail(io.message);
    return output;
}

} // namespace pf::imaging
