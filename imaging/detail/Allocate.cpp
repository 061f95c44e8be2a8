/*
 * Derives a pixel budget from physical memory and refuses a picture size before allocating, so
 * allocateImage returns a reason instead of throwing.
 */
#include "imaging/detail/Allocate.h"

#include "common/Reasons.h"

#include <new>
#include <string>
#include <unistd.h>

namespace pf::imaging::detail {

std::size_t pixelMemoryBudget()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // When sysconf cannot report the memory, the budget falls back to 2^31 bytes.
    if (pages <= 0 || pageSize <= 0)
        return std::size_t{1} << 31;
    // Pages are halved before the multiply; with an odd page count half a page is dropped.
    return static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(pageSize);
}

std::size_t budgetBesideScratch(int scratchBytesPerPixel)
{
    // With 4 scratch bytes a pixel, a 7 GiB budget leaves 7 / 7 * 3 = 3 GiB for the picture's own
    // 3 bytes a pixel.
    return pixelMemoryBudget() / static_cast<std::size_t>(3 + scratchBytesPerPixel) * 3;
}

Status checkSize(int width, int height, const char* format, std::size_t budget)
{
    if (width <= 0 || height <= 0)
        return fail(Reason::PictureHasNoPixels, format);
    if (width > kMaxSide || height > kMaxSide)
        return fail(Reason::PictureSideTooLarge, format, width, height);
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    if (bytes > budget)
        return fail(Reason::PictureDoesNotFitMemory, format, width, height);
    return {};
}

Result<Image> allocateImage(int width, int height, const char* format)
{
    if (Status size = checkSize(width, height, format); !size)
        return fail(size.error());
    try {
        return Image::uninitialised(width, height);
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryForPictureOfSize, width, height);
    }
}

} // namespace pf::imaging::detail
