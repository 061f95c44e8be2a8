/*
 * Callbacks that route libpng's errors, warnings and I/O through a PngIo object: an error is
 * formatted into its message and longjmps back to the caller's setjmp, warnings and flushes do
 * nothing, reads take bytes from its input at a moving offset, and writes append to its output
 * vector.
 */
#include "imaging/detail/PngIo.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace pf::imaging::detail {

void pngOnError(png_structp png, png_const_charp message)
{
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    std::snprintf(io->message, sizeof io->message, "PNG: %s", message);
    png_longjmp(png, 1);
}

void pngOnWarning(png_structp, png_const_charp) {}

void pngReadFromMemory(png_structp png, png_bytep out, std::size_t count)
{
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    // Comparing against the bytes left keeps at plus count from overflowing; a short input becomes
    // a libpng error, which does not return.
    if (count > io->input.size() - io->at)
        png_error(png, "data is truncated");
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
        png_error(png, "not enough memory for the PNG");
}

void pngFlushNothing(png_structp) {}

} // namespace pf::imaging::detail
