// The exiv2 readers on outside bytes: a picture's facts (title, date taken)
// and the removal of its position. Whatever the bytes, neither throws, and
// a file the removal gives back holds no position any more.

#include "imaging/LocationRemoval.h"
#include "imaging/PictureFacts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    const std::span<const std::uint8_t> bytes(data, length);
    (void)pf::imaging::readPictureFacts(bytes);
    const auto cleaned = pf::imaging::withoutLocation(bytes);
    if (cleaned && *cleaned) {
        const auto again = pf::imaging::withoutLocation(**cleaned);
        // Removed once, nothing is left to remove.
        if (!again || *again)
            std::abort();
    }
    return 0;
}
