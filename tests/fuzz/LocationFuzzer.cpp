// The readers of positions on outside bytes: each format's metadata blocks
// and their removal in place, the EXIF and XMP blankers on bytes of any
// kind, and the broad check. Whatever the bytes, nothing throws or reads
// outside them; an EXIF removal that succeeds leaves no GPS pointer, the
// blanker keeps a packet's length, and a file the removal gives back holds
// nothing left to remove.

#include "imaging/ExifLocation.h"
#include "imaging/LocationRemoval.h"
#include "imaging/LocationScan.h"
#include "imaging/XmpLocation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    const std::span<const std::uint8_t> bytes(data, length);

    std::vector<std::uint8_t> block(bytes.begin(), bytes.end());
    const auto removed = pf::imaging::removeExifLocation(block);
    if (block.size() != length || (removed && pf::imaging::exifHoldsLocation(block)))
        std::abort();

    std::vector<std::uint8_t> packet(bytes.begin(), bytes.end());
    (void)pf::imaging::blankXmpLocation(packet);
    if (packet.size() != length)
        std::abort();
    (void)pf::imaging::xmpLocation(packet);

    (void)pf::imaging::findLocation(bytes);
    const auto cleaned = pf::imaging::withoutLocation(bytes);
    if (cleaned && *cleaned) {
        const auto again = pf::imaging::withoutLocation(**cleaned);
        if (!again || *again)
            std::abort();
    }
    return 0;
}
