#include "imaging/png/PngIo.h"

#include "common/Reasons.h"

#include "imaging/Image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

namespace pf::imaging::detail {

namespace {

// The messages of our callbacks below, recognised like libpng's own.
constexpr const char* kTruncated = "data is truncated";
constexpr const char* kNoMemory = "out of memory";

// libpng reports in English words; its messages map to our reasons by the
// words they contain ("CRC error", "Not enough image data", "chunk data is
// too large", "Image width exceeds user limit in IHDR", "Out of Memory").
Reason reasonFor(std::string_view message)
{
    const auto has = [&](std::string_view words) {
        return message.find(words) != std::string_view::npos;
    };
    if (has("CRC"))
        return Reason::PngChecksumWrong;
    if (has("emory"))
        return Reason::NoMemoryForPng;
    if (has("truncated") || has("Not enough image data") || has("Read Error"))
        return Reason::PngDataTruncated;
    if (has("chunk") && (has("too large") || has("exceeds") || has("limit")))
        return Reason::PngChunkTooLarge;
    if (has("width") || has("height"))
        return Reason::PngSideTooLarge;
    return Reason::PngDataDamaged;
}

void describe(png_const_charp message, char (&out)[256])
{
    std::snprintf(out, sizeof out, "%s", reasonText(reasonFor(message)).c_str());
}

} // namespace

void pngOnError(png_structp png, png_const_charp message)
{
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    describe(message, io->message); // no string outlives this line
    png_longjmp(png, 1);
}

void pngOnWarning(png_structp, png_const_charp) {}

void pngReadFromMemory(png_structp png, png_bytep out, std::size_t count)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (count > io->input.size() - io->at)
        png_error(png, kTruncated);
    std::memcpy(out, io->input.data() + io->at, count);
    io->at += count;
}

void pngWriteToMemory(png_structp png, png_bytep data, std::size_t count)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        io->output->insert(io->output->end(), data, data + count);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    // png_error jumps; nothing with a destructor may be alive here.
    if (!stored)
        png_error(png, kNoMemory);
}

void pngFlushNothing(png_structp) {}

bool pngChunksFit(std::span<const std::uint8_t> bytes, ChunksUpTo upTo)
{
    // A chunk: 4 bytes of length, 4 of type, the data, 4 of CRC, after the
    // 8-byte signature.
    std::size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t length = (std::uint32_t{bytes[at]} << 24) |
                                     (std::uint32_t{bytes[at + 1]} << 16) |
                                     (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
        const std::string_view type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        if ((upTo == ChunksUpTo::ImageData && type == "IDAT") || type == "IEND")
            return true;
        if (length > bytes.size() - at - 8)
            return false;
        at += 8 + std::size_t{length};
        at += std::min<std::size_t>(4, bytes.size() - at);
    }
    return true; // a list cut inside a header is libpng's to report
}

void pngLimitMemory(png_structp png)
{
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_cache_max(png, 256);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
}

void pngSkipUnusedChunks(png_structp png)
{
    static constexpr png_byte kUnused[] = "tEXt\0zTXt\0iTXt\0sPLT\0hIST\0pCAL\0sCAL\0"
                                          "pHYs\0oFFs\0tIME\0sTER\0";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kUnused,
                                static_cast<int>(sizeof kUnused / 5));
}

} // namespace pf::imaging::detail
