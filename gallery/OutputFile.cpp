#include "gallery/OutputFile.h"

#include "files/CompareContent.h"
#include "files/FileSlots.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace pf::gallery {

bool writeOutputFile(const std::string& path, std::string_view bytes)
{
    // A link where an output file goes may lead out of the gallery: it is
    // not written through.
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
        return false;
    if (files::holdsExactly(
            path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())))
        return true;
    files::FileSlotTable slots;
    constexpr int kSlot = 0;
    if (slots.createFileSlot(kSlot, path) == 0)
        return false;
    const bool written = bytes.empty() || slots.writeBytes(bytes.data(), bytes.size()) != 0;
    slots.closeFileSlot(kSlot);
    return written;
}

} // namespace pf::gallery
