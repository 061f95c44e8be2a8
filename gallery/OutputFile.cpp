#include "gallery/OutputFile.h"

#include "files/FileSlots.h"

namespace pf::gallery {

bool writeOutputFile(const std::string& path, std::string_view bytes)
{
    files::FileSlotTable slots;
    constexpr int kSlot = 0;
    if (slots.createFileSlot(kSlot, path) == 0)
        return false;
    const bool written = bytes.empty() || slots.writeBytes(bytes.data(), bytes.size()) != 0;
    slots.closeFileSlot(kSlot);
    return written;
}

} // namespace pf::gallery
