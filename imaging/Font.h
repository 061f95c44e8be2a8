#pragma once
// Fonts and text drawing with FreeType; faces are chosen by fontconfig, so a
// face name that is not installed ("Verdena") gets the closest installed face.
//
// A Font may be shared between threads: each one owns its FreeType library
// and face and serialises their use with its own lock.

#include "common/Result.h"
#include "imaging/Image.h"

#include <memory>
#include <string>
#include <string_view>

namespace pf::imaging {

// Flag bits for Font::open.
enum FontFlag : int {
    kFontUnderline = 0x4,
    kFontStrikeOut = 0x8,
    kFontProof = 0x10, // high-quality rendering: kept for the callers; text is always anti-aliased
    kFontBold = 0x100,
    kFontItalic = 0x200,
};

enum class TextBackground { Transparent, OpaqueWhite };

// The pixel height of a font of `points` points on a 96 dpi screen:
// points * 96 / 72 rounded to the nearest whole number (8 points -> 11).
int pointsToPixels(int points);

class Font {
public:
    // Matches faceName (as written) with the weight and slant of the flags
    // and opens the face at pointsToPixels(points) pixels per em. A weight
    // or slant the installed face lacks is synthesised. Fails when points is
    // not positive or no face can be loaded.
    static Result<std::shared_ptr<Font>> open(const std::string& faceName, int points, int flags);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int pixelHeight() const { return m_pixelHeight; }
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    // The height of a line's cell: ascent + descent.
    int cellHeight() const { return m_ascent + m_descent; }
    int flags() const { return m_flags; }
    // The family fontconfig chose, e.g. "DejaVu Sans".
    const std::string& family() const { return m_family; }

    // The advance width of the text in pixels. Text is UTF-8; bytes that are
    // not valid UTF-8 are read as Windows-1252.
    int measureText(std::string_view text) const;

    // Draws the text with the top-left corner of its cell at (x, y), in
    // `colour`, anti-aliased; with OpaqueWhite the cell (text width x cell
    // height) is filled white first. Pixels outside the image are clipped.
    // Returns the advance width, by which a caller's cursor moves on.
    int drawText(Image& image, int x, int y, std::string_view text, TextBackground background,
                 Rgb colour = {}) const;

private:
    struct State;
    explicit Font(std::unique_ptr<State> state);

    std::unique_ptr<State> m_state;
    int m_pixelHeight = 0;
    int m_ascent = 0;
    int m_descent = 0;
    int m_flags = 0;
    std::string m_family;
};

} // namespace pf::imaging
