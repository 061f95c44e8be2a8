#include "imaging/jpeg/JpegSegments.h"

namespace pf::imaging::detail {

std::optional<std::size_t> findJpegMarker(std::span<const std::uint8_t> jpeg, std::size_t from)
{
    std::size_t at = from;
    for (;;) {
        while (at < jpeg.size() && jpeg[at] != 0xFF)
            ++at; // garbage
        while (at < jpeg.size() && jpeg[at] == 0xFF)
            ++at; // fill bytes
        if (at >= jpeg.size())
            return std::nullopt;
        if (jpeg[at] != 0x00)
            return at;
        ++at; // FF 00 is a stuffed zero, no marker
    }
}

} // namespace pf::imaging::detail
