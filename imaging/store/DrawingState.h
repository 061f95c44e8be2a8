#pragma once
// Part of imaging/store/: the numbered interface over the Image values.
// Only its tests call it today: the page-number pictures draw with
// imaging::Font on the values, the window's fonts are ui::Font.
// DrawingState: text drawing on the store's current image, in the numbered
// calls the page-number pictures are described in:
//
//   select the image, beginDrawing(), setDrawingFont(handle),
//   setDrawingFlags(1), moveTextCursor(36, 2), drawTextAtCursor("3"),
//   endDrawing()
//
// Text is black and anti-aliased; with flag bit 0 clear it sits on an opaque
// white box as high as the font's cell. The cursor is the top-left corner of
// the next text's cell and moves right by each text's width. Every call but
// beginDrawing does nothing while no drawing is in progress.

#include "imaging/Colour.h"
#include "imaging/store/FontTable.h"
#include "imaging/store/ImageStore.h"

#include <memory>
#include <string_view>

namespace pf::imaging {

// Drawing flag bits.
enum DrawingFlag : int {
    kDrawTransparent = 0x1, // no background box behind text
    kDrawXor = 0x2,         // combine shapes by XOR (kept; no shapes are drawn here)
    kDrawOutline = 0x4,     // shapes without fill (kept; no shapes are drawn here)
};

// The face that stands for "the system font" (font handle -1, or no font).
constexpr const char* kSystemFontFace = "sans-serif";
constexpr int kSystemFontPoints = 10;

class DrawingState {
public:
    DrawingState(ImageStore& store, const FontTable& fonts);

    // Ends a drawing in progress, then targets the current image: non-zero on
    // success, 0 when there is no current picture. Resets colour (black),
    // flags (0), font (system) and cursor (0, 0).
    int beginDrawing();
    // A font handle from the table; -1 selects the system font. An unknown
    // handle (a font that failed to open) keeps the font in use.
    void setDrawingFont(FontHandle handle);
    void setDrawingFlags(int flags);
    void moveTextCursor(int x, int y);
    void drawTextAtCursor(std::string_view text);
    void endDrawing();

    bool drawing() const { return m_target != 0; }
    int cursorX() const { return m_cursorX; }
    int cursorY() const { return m_cursorY; }

private:
    const Font* font();

    ImageStore& m_store;
    const FontTable& m_fonts;
    ImageHandle m_target = 0;
    Colour m_textColour = 0;
    int m_flags = 0;
    std::shared_ptr<const Font> m_font;
    std::shared_ptr<const Font> m_systemFont;
    int m_cursorX = 0;
    int m_cursorY = 0;
};

} // namespace pf::imaging
