/*
 * Keeps numbered slots that hold font handles, and a map from each handle to its open font.
 * openFont fills both, fontHandleOf reads a slot, and fontByHandle turns a handle into the shared
 * font. Handles count up from 1 and are not reused, so reopening a number gives it a new handle
 * while the older font stays in the map.
 */
#include "imaging/store/FontTable.h"

#include "common/Reasons.h"

namespace pf::imaging {

FontTable::FontTable() : m_slots(10, 0) {}

FontHandle FontTable::openFont(int number, const std::string& faceName, int points, int flags)
{
    if (number < -1 || number > (1 << 20)) {
        m_lastError = reasonText(Reason::FontNumberUnusable, {number});
        return 0;
    }
    // Example: number 15 in a 10-slot table grows it to 46 slots, indexes 0 to 45.
    if (number >= tableSize())
        m_slots.resize(static_cast<std::size_t>(number) + 31, 0);
    FontHandle handle = 0;
    Result<std::shared_ptr<Font>> font = Font::open(faceName, points, flags);
    if (font) {
        handle = m_nextHandle++;
        m_fonts[handle] = std::move(font).value();
    } else {
        m_lastError = font.error();
    }
    // With -1 the slots are left untouched; a failed open overwrites the slot's earlier handle
    // with 0.
    if (number >= 0)
        m_slots[static_cast<std::size_t>(number)] = handle;
    return handle;
}

FontHandle FontTable::fontHandleOf(int number) const
{
    if (number < 0 || number >= tableSize())
        return 0;
    return m_slots[static_cast<std::size_t>(number)];
}

std::shared_ptr<const Font> FontTable::fontByHandle(FontHandle handle) const
{
    const auto found = m_fonts.find(handle);
    return found == m_fonts.end() ? nullptr : found->second;
}

} // namespace pf::imaging
