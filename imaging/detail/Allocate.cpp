#include "imaging/detail/Allocate.h"

#include <new>
#include <string>
#include <unistd.h>

namespace pf::imaging::detail {

std::size_t pixelMemoryBudget()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::size_t{1} << 31;
    return static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(pageSize);
}

Status checkSize(int width, int height, const char* format, std::size_t budget)
{
    if (width <= 0 || height <= 0)
        return fail(std::string(format) + " picture has no pixels (width or height is 0)");
    if (width > kMaxSide || height > kMaxSide)
        return fail(std::string(format) + " picture is " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels; sides above 32767 are not supported");
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    if (bytes > budget)
        return fail(std::string(format) + " picture of " + std::to_string(width) + " x " +
                    std::to_string(height) + " pixels does not fit in memory");
    return {};
}

Result<Image> allocateImage(int width, int height, const char* format)
{
    if (Status size = checkSize(width, height, format); !size)
        return fail(size.error());
    try {
        return Image::uninitialised(width, height);
    } catch (const std::bad_alloc&) {
        return fail(std::string("not enough memory for a ") + std::to_string(width) + " x " +
                    std::to_string(height) + " picture");
    }
}

} // namespace pf::imaging::detail
