/*
 * Makes the source pictures that the build tests feed in: samplePicture draws a test pattern in
 * memory, and the encoders turn it into JPEG, progressive JPEG, PNG or BMP bytes. Plain JPEG and
 * BMP go through the program's own encoders and throw std::runtime_error carrying their reason
 * when encoding fails. The progressive JPEG calls libjpeg directly, and the PNG is assembled by
 * hand with zlib. writeFile and readFile move the bytes to and from disk.
 */
#include "SourcePictures.h"

#include "imaging/bmp/Bmp.h"
#include "imaging/jpeg/JpegCodec.h"

#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <jpeglib.h>
#include <zlib.h>

namespace pf::gallery::testing {

imaging::Image samplePicture(int width, int height, int seed)
{
    imaging::Image picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Diagonal bands of full blue, shifted by the seed. At x = 0, y = 0, seed 0: (0 / 37 +
            // 0 / 53) % 5 = 0, so the first pixel lies in a stripe.
            const bool stripe = ((x + seed * 7) / 37 + y / 53) % 5 == 0;
            // Red rises with x and green with y from 0 towards 255. Outside the stripes, blue
            // cycles with x + y, offset by 40 per seed.
            picture.setPixel(x, y,
                             {static_cast<std::uint8_t>(x * 255 / width),
                              static_cast<std::uint8_t>(y * 255 / height),
                              static_cast<std::uint8_t>(stripe ? 255 : (x + y + seed * 40) % 256)});
        }
    }
    return picture;
}

std::vector<std::uint8_t> jpegFile(const imaging::Image& picture, int quality)
{
    auto bytes = imaging::encodeJpeg(picture, quality);
    // A failed encoding throws with its reason, so callers never see an empty file from this path.
    if (!bytes)
        throw std::runtime_error(bytes.error());
    return std::move(bytes).value();
}

std::vector<std::uint8_t> progressiveJpegFile(const imaging::Image& picture, int quality)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width());
    info.image_height = static_cast<JDIMENSION>(picture.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // The quality here runs from 0 to 10 and is scaled to libjpeg's 0 to 100. TRUE clamps the
    // quantisation tables to the baseline 8-bit range.
    jpeg_set_quality(&info, quality * 10, TRUE);
    // Replaces the default sequential scan with libjpeg's standard progressive scan script.
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes a non-const row pointer but only reads from it. Rows are taken as packed
        // RGB, three bytes per pixel, as input_components states.
        JSAMPROW row = const_cast<JSAMPROW>(picture.row(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // jpeg_mem_dest allocated the buffer with malloc, so the bytes are copied out and the buffer
    // freed before the compressor is destroyed.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&info);
    return bytes;
}

namespace {

void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    // Most significant byte first, as PNG stores its integers: 0x01020304 becomes 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void appendChunk(std::vector<std::uint8_t>& out, const char* type,
                 const std::vector<std::uint8_t>& data)
{
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the four type bytes and the data but not the length, so it starts at start,
    // just past the length.
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

} // namespace

// An 8-bit RGB PNG without filtering (ISO/IEC 15948, the PNG standard: file
// structure and chunk layout).
std::vector<std::uint8_t> pngFile(const imaging::Image& picture)
{
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < picture.height(); ++y) {
        // Filter type 0 (none) in front of each row's bytes.
        raw.push_back(0);
        raw.insert(raw.end(), picture.row(y), picture.row(y) + picture.stride());
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    // compressBound gives room for the worst case. packedSize comes back as the real length, and
    // the buffer is cut to it.
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);

    std::vector<std::uint8_t> header;
    appendBigEndian(header, static_cast<std::uint32_t>(picture.width()));
    appendBigEndian(header, static_cast<std::uint32_t>(picture.height()));
    // Bit depth 8 and colour type 2 (truecolour RGB), then compression, filter and interlace
    // methods all 0.
    header.insert(header.end(), {8, 2, 0, 0, 0});

    // The fixed eight-byte PNG signature comes before the chunks, which run IHDR, IDAT, IEND.
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", packed);
    appendChunk(file, "IEND", {});
    return file;
}

std::vector<std::uint8_t> bmpFile(const imaging::Image& picture)
{
    auto bytes = imaging::encodeBmp(picture);
    if (!bytes)
        throw std::runtime_error(bytes.error());
    // Any failure throws, just as for jpegFile.
    return std::move(bytes).value();
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as no bytes.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace pf::gallery::testing
