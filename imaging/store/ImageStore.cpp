/*
 * Decodes bytes into numbered slots held in a map; each slot keeps its picture and a handle from a
 * counter that starts at 1 and grows by one per successful load.
 */
#include "imaging/store/ImageStore.h"

#include "imaging/Decode.h"

#include <climits>
#include <utility>

namespace pf::imaging {

ImageHandle ImageStore::loadImageData(int slot, std::span<const std::uint8_t> data)
{
    // The counter stops short of INT_MAX. A refused slot or failed decode returns before the slot
    // is touched, so it keeps its old picture.
    if (slot < 0 || slot > kLargestSlotNumber || m_nextHandle == INT_MAX)
        return 0;
    Result<Image> decoded = decodeImage(data);
    if (!decoded)
        return 0;
    Slot& record = m_slots[slot];
    record.image = std::move(decoded).value();
    record.handle = m_nextHandle++;
    return record.handle;
}

const Image* ImageStore::image(int slot) const
{
    const auto found = m_slots.find(slot);
    return found == m_slots.end() ? nullptr : &found->second.image;
}

} // namespace pf::imaging
