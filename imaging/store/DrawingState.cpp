/*
 * Holds one text-drawing session on an image from the store: its target handle, text colour,
 * flags, font and text cursor. beginDrawing resets the state and targets the store's current
 * image. The setters and drawTextAtCursor do nothing while drawing() is false.
 */
#include "imaging/store/DrawingState.h"

namespace pf::imaging {

DrawingState::DrawingState(ImageStore& store, const FontTable& fonts)
    : m_store(store), m_fonts(fonts)
{
}

int DrawingState::beginDrawing()
{
    // Any earlier session ends first.
    endDrawing();
    m_target = m_store.currentHandle();
    if (m_target == 0)
        return 0;
    m_textColour = 0;
    m_flags = 0;
    m_font.reset();
    m_cursorX = 0;
    m_cursorY = 0;
    return 1;
}

void DrawingState::setDrawingFont(FontHandle handle)
{
    if (!drawing())
        return;
    // -1 clears the chosen font, so drawing falls back to the system font.
    if (handle == -1) {
        m_font.reset();
        return;
    }
    // An unknown handle leaves the current font unchanged.
    if (std::shared_ptr<const Font> chosen = m_fonts.fontByHandle(handle))
        m_font = std::move(chosen);
}

void DrawingState::setDrawingFlags(int flags)
{
    if (drawing())
        m_flags = flags;
}

void DrawingState::moveTextCursor(int x, int y)
{
    if (!drawing())
        return;
    m_cursorX = x;
    m_cursorY = y;
}

const Font* DrawingState::font()
{
    if (m_font)
        return m_font.get();
    // The system font is opened on first need and kept. If opening fails, null is returned and the
    // open is tried again on the next call.
    if (!m_systemFont) {
        Result<std::shared_ptr<Font>> opened =
            Font::open(kSystemFontFace, kSystemFontPoints, kFontBold);
        if (!opened)
            return nullptr;
        m_systemFont = std::move(opened).value();
    }
    return m_systemFont.get();
}

void DrawingState::drawTextAtCursor(std::string_view text)
{
    if (!drawing() || text.empty())
        return;
    Image* target = m_store.imageByHandle(m_target);
    const Font* current = font();
    if (!target || !current)
        return;
    const TextBackground background =
        (m_flags & kDrawTransparent) ? TextBackground::Transparent : TextBackground::OpaqueWhite;
    // The cursor advances by the value drawText returns, so successive calls continue on the same
    // line.
    m_cursorX +=
        current->drawText(*target, m_cursorX, m_cursorY, text, background, toRgb(m_textColour));
}

void DrawingState::endDrawing()
{
    m_target = 0;
    m_font.reset();
}

} // namespace pf::imaging
