#pragma once
// The libpng plumbing every PNG reader and writer here shares: memory input
// and output through callbacks, silent error handlers that jump back to the
// innermost pngGuarded() call with a message, and owners of libpng's
// structures so every exit path destroys them.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <png.h>

namespace pf::imaging::detail {

// What the libpng callbacks share with the code around them. Pass its
// address as both the error pointer and the io pointer.
struct PngIo {
    std::span<const std::uint8_t> input;
    std::size_t at = 0;                          // next input byte
    std::vector<std::uint8_t>* output = nullptr; // written bytes go here
    char message[256] = {};                      // the German reason
};

[[noreturn]] void pngOnError(png_structp png, png_const_charp message);
void pngOnWarning(png_structp png, png_const_charp message);
// Reads from PngIo::input; running past its end is a libpng error.
void pngReadFromMemory(png_structp png, png_bytep out, std::size_t count);
// Appends to *PngIo::output; running out of memory is a libpng error.
void pngWriteToMemory(png_structp png, png_bytep data, std::size_t count);
void pngFlushNothing(png_structp png);

// Where a chunk list must be checked: up to the first image data chunk (a
// decoder reads no further) or up to the end chunk (a turn copies them all).
enum class ChunksUpTo { ImageData, End };

// True when every chunk header up to `upTo` declares a length the bytes can
// hold. libpng allocates an ancillary chunk's declared length before it reads
// the chunk, so a few bytes claiming 2 GB would cost 2 GB that no budget sees;
// such a chunk can never be read whole from these bytes anyway.
bool pngChunksFit(std::span<const std::uint8_t> bytes, ChunksUpTo upTo);

// Limits on what libpng may take for one file: sides up to kMaxSide, a few
// hundred cached text and unknown chunks, and kMaxPngChunkBytes for one
// chunk's data (colour profiles and EXIF blocks stay readable).
constexpr std::size_t kMaxPngChunkBytes = std::size_t{16} << 20;
void pngLimitMemory(png_structp png);

// Ancillary chunks a decoder never uses (texts, suggested palettes,
// histograms, physical scales, times) are skipped without being stored.
void pngSkipUnusedChunks(png_structp png);

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    PngReader() = default;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader() { png_destroy_read_struct(&png, &info, &endInfo); }
};

struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngWriter() = default;
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

// libpng longjmps to the setjmp in png_jmpbuf; the body holds only trivially
// destructible locals, so the jump skips no destructor. False when libpng
// raised an error (PngIo::message says which).
template <typename Body> bool pngGuarded(png_structp png, Body&& body)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    body();
    return true;
}

} // namespace pf::imaging::detail
