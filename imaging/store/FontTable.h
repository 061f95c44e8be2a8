#pragma once
// Part of imaging/store/: the numbered interface over the Image values.
// Only DrawingState and the tests call it today: the build opens
// imaging::Font directly, the window's fonts are ui::Font.
// FontTable: numbered fonts for the drawing state.
// 10 slots at first; opening a font numbered beyond the table grows it so
// that numbers up to that number + 30 fit. -1 opens a font outside the table,
// known by its handle only. Fonts stay open until the table goes.

#include "imaging/Font.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pf::imaging {

// Non-zero for an open font, 0 for none.
using FontHandle = int;

class FontTable {
public:
    FontTable();

    // Opens faceName at `points` with the font flags (0x100 bold, 0x200
    // italic, 4 underline, 8 strike-out, 0x10 proof quality) into the slot.
    // The handle, or 0 on failure (0 is then stored in the slot).
    FontHandle openFont(int number, const std::string& faceName, int points, int flags);
    // The handle stored in that slot; 0 for an empty or unknown slot.
    FontHandle fontHandleOf(int number) const;
    // The font behind a handle; empty for 0 or an unknown handle. The font
    // may be used on any thread.
    std::shared_ptr<const Font> fontByHandle(FontHandle handle) const;
    int tableSize() const { return static_cast<int>(m_slots.size()); }
    const std::string& lastError() const { return m_lastError; }

private:
    std::vector<FontHandle> m_slots;
    std::map<FontHandle, std::shared_ptr<const Font>> m_fonts;
    FontHandle m_nextHandle = 1;
    std::string m_lastError;
};

} // namespace pf::imaging
