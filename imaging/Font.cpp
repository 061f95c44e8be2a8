/*
 * Font::open matches a face through fontconfig by family, weight, slant and pixel size, opens the
 * matched file with its own FreeType library, and records whether weight or slant must be
 * synthesised. measureText and drawText turn the text into code points, reading it as UTF-8 or,
 * when it is not valid UTF-8, as Windows-1252. They load each glyph under the State mutex and sum
 * advances in 26.6 fixed point. drawText also blends each glyph's coverage bitmap into an RGB
 * image and adds underline and strike-out bars. State owns the FreeType library and face.
 */
#include "imaging/Font.h"

#include "common/Reasons.h"
#include "common/TextEncoding.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace pf::imaging {

struct Font::State {
    std::mutex mutex; // FreeType objects are not safe for concurrent use
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Set when the matched face lacks the asked weight or slant, so that each glyph is thickened
    // or slanted after loading.
    bool embolden = false;
    bool oblique = false;

    // The face is freed before the library it came from; FT_Done_FreeType frees any remaining
    // faces itself, so the reverse order would free the face twice.
    ~State()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {

// What fontconfig chose: the file, the face index inside it, the family name, and the synthesis
// flags.
struct Match {
    std::string file;
    int index = 0;
    std::string family;
    bool embolden = false;
    bool oblique = false;
};

// Builds a pattern from the family, the bold and italic flags and the pixel size, limited to
// scalable faces, applies the configured and default substitutions and takes the best match. Fails
// when nothing matches or the match names no file.
Result<Match> matchFace(const std::string& faceName, int pixels, int flags)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return fail(Reason::NoMemoryToMatchFont);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str()));
    const bool bold = flags & kFontBold;
    const bool italic = flags & kFontItalic;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found)
        return fail(Reason::NoFontMatches, faceName);

    Match match;
    FcChar8* text = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &text) == FcResultMatch)
        match.file = reinterpret_cast<const char*>(text);
    if (FcPatternGetString(found, FC_FAMILY, 0, &text) == FcResultMatch)
        match.family = reinterpret_cast<const char*>(text);
    FcPatternGetInteger(found, FC_INDEX, 0, &match.index);
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &slant);
    FcBool embolden = FcFalse;
    FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden);
    FcPatternDestroy(found);

    // Weight is synthesised only when bold was asked and either fontconfig asks for it or the face
    // is lighter than demibold; e.g. a regular face (weight 80) matched for bold is emboldened, a
    // bold one (200) is not.
    match.embolden = bold && (embolden || weight < FC_WEIGHT_DEMIBOLD);
    // Slant is synthesised only for an upright face; an italic or oblique face counts as slanted
    // already.
    match.oblique = italic && slant == FC_SLANT_ROMAN;
    if (match.file.empty())
        return fail(Reason::NoFontFile, faceName);
    return match;
}

// Decodes by the lead byte's length; e.g. 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9. Reserving the
// byte count is enough, since no code point takes less than one byte.
std::u32string decodeText(std::string_view text)
{
    const std::string utf8 =
        text::isValidUtf8(text) ? std::string(text) : text::windows1252ToUtf8(text);
    std::u32string codePoints;
    codePoints.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t value = length == 1   ? lead
                         : length == 2 ? (lead & 0x1F)
                         : length == 3 ? (lead & 0x0F)
                                       : (lead & 0x07);
        // The bound keeps a sequence cut short at the end from reading past the string; the value
        // then holds only the bytes present.
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
            value = (value << 6) |
                    (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        codePoints.push_back(value);
        i += static_cast<std::size_t>(length);
    }
    return codePoints;
}

// Loads and (when asked) renders one glyph into the face's slot; applies the
// synthetic weight and slant. False when the glyph cannot be loaded.
bool loadGlyph(FT_Face face, char32_t codePoint, bool embolden, bool oblique, bool render)
{
    // A code point the face lacks maps to glyph 0, the face's missing-glyph shape, which is then
    // loaded and drawn. Embedded bitmaps are skipped so that the glyph is an outline for the
    // synthetic slant and weight to transform.
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        return false;
    if (oblique)
        FT_GlyphSlot_Oblique(face->glyph);
    if (embolden)
        FT_GlyphSlot_Embolden(face->glyph);
    if (render && face->glyph->format != FT_GLYPH_FORMAT_BITMAP)
        return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
    return true;
}

// Clips to the image; a rectangle wholly outside gives an empty range and draws nothing.
void fillRect(Image& image, int left, int top, int width, int height, Rgb colour)
{
    const int x0 = std::max(left, 0);
    const int y0 = std::max(top, 0);
    const int x1 = std::min(left + width, image.width());
    const int y1 = std::min(top + height, image.height());
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            image.setPixel(x, y, colour);
}

// Blends colour over the pixel with coverage 0..255.
void blend(std::uint8_t* pixel, Rgb colour, unsigned coverage)
{
    // A rounded weighted mean; e.g. pixel 0, colour 255, coverage 128: (0 * 127 + 255 * 128 + 127)
    // / 255 = 128.
    const unsigned keep = 255 - coverage;
    pixel[0] = static_cast<std::uint8_t>((pixel[0] * keep + colour.r * coverage + 127) / 255);
    pixel[1] = static_cast<std::uint8_t>((pixel[1] * keep + colour.g * coverage + 127) / 255);
    pixel[2] = static_cast<std::uint8_t>((pixel[2] * keep + colour.b * coverage + 127) / 255);
}

// Draws only 1-bit mono and 8-bit grey bitmaps; any other pixel mode gives coverage 0 and leaves
// the image as it was. Rows lie pitch bytes apart, pixels outside the image are skipped, and the
// image is taken as 3 bytes per pixel.
void drawBitmap(Image& image, const FT_Bitmap& bitmap, int left, int top, Rgb colour)
{
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = top + static_cast<int>(row);
        if (y < 0 || y >= image.height())
            continue;
        const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            const int x = left + static_cast<int>(column);
            if (x < 0 || x >= image.width())
                continue;
            unsigned coverage = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                coverage = (line[column / 8] & (0x80 >> (column % 8))) ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                coverage = line[column];
            if (coverage)
                blend(image.row(y) + static_cast<std::size_t>(x) * 3, colour, coverage);
        }
    }
}

// Turns 26.6 fixed point into whole pixels, rounding half up; e.g. 96 (1.5 px) gives (96 + 32) >>
// 6 = 2.
int roundedPixels(FT_Pos value)
{
    return static_cast<int>((value + 32) >> 6);
}

} // namespace

// Uses 96 pixels and 72 points per inch; e.g. 12 pt gives 16 px, and 10 pt gives 13.33, rounded to
// 13.
int pointsToPixels(int points)
{
    return static_cast<int>(std::nearbyint(static_cast<double>(points) * 96.0 / 72.0));
}

Font::Font(std::unique_ptr<State> state) : m_state(std::move(state)) {}
Font::~Font() = default;

Result<std::shared_ptr<Font>> Font::open(const std::string& faceName, int points, int flags)
{
    if (points <= 0 || points > 1000)
        return fail(Reason::FontSizeUnsupported, points);
    const int pixels = pointsToPixels(points);
    Result<Match> match = matchFace(faceName, pixels, flags);
    if (!match)
        return fail(match.error());

    auto state = std::make_unique<State>();
    // On any failure from here on, state's destructor frees whatever was already made.
    if (FT_Init_FreeType(&state->library) != 0)
        return fail(Reason::CannotStartFreeType);
    if (FT_New_Face(state->library, match->file.c_str(), match->index, &state->face) != 0)
        return fail(Reason::CannotOpenFontFile, match->file);
    if (FT_Set_Pixel_Sizes(state->face, 0, static_cast<FT_UInt>(pixels)) != 0)
        return fail(Reason::CannotSizeFont, match->family);
    state->embolden = match->embolden;
    state->oblique = match->oblique;

    std::shared_ptr<Font> font(new Font(std::move(state)));
    const FT_Size_Metrics& metrics = font->m_state->face->size->metrics;
    font->m_pixelHeight = pixels;
    // Ascent and descent come from the scaled size metrics; FreeType gives the descender below the
    // baseline as negative, hence the negation.
    font->m_ascent = roundedPixels(metrics.ascender);
    font->m_descent = roundedPixels(-metrics.descender);
    font->m_flags = flags;
    font->m_family = match->family;
    return font;
}

// Sums advances, synthetic weight and slant included, in 26.6 units and rounds once at the end, so
// that widths gather no per-glyph rounding error. A glyph that fails to load adds nothing.
int Font::measureText(std::string_view text) const
{
    const std::u32string codePoints = decodeText(text);
    std::lock_guard lock(m_state->mutex);
    FT_Pos advance = 0;
    for (char32_t codePoint : codePoints) {
        if (loadGlyph(m_state->face, codePoint, m_state->embolden, m_state->oblique, false))
            advance += m_state->face->glyph->advance.x;
    }
    return roundedPixels(advance);
}

// Returns the measured width. The text is measured before this call takes the lock, since
// measureText locks the same mutex and a std::mutex cannot be locked twice by one thread.
int Font::drawText(Image& image, int x, int y, std::string_view text, TextBackground background,
                   Rgb colour) const
{
    if (text.empty())
        return 0;
    const int width = measureText(text);
    if (background == TextBackground::OpaqueWhite)
        fillRect(image, x, y, width, cellHeight(), Rgb{255, 255, 255});

    const std::u32string codePoints = decodeText(text);
    const int baseline = y + m_ascent;
    std::lock_guard lock(m_state->mutex);
    FT_Face face = m_state->face;
    // The pen runs in 26.6 units so that fractional advances carry from glyph to glyph; each
    // bitmap sits at the rounded pen plus its left bearing, with bitmap_top rising above the
    // baseline.
    FT_Pos pen = static_cast<FT_Pos>(x) * 64;
    for (char32_t codePoint : codePoints) {
        // A glyph that fails to load or render is skipped and does not move the pen.
        if (!loadGlyph(face, codePoint, m_state->embolden, m_state->oblique, true))
            continue;
        const FT_GlyphSlot slot = face->glyph;
        drawBitmap(image, slot->bitmap, roundedPixels(pen) + slot->bitmap_left,
                   baseline - slot->bitmap_top, colour);
        pen += slot->advance.x;
    }

    // Underline and strike-out as the face's own tables place them.
    auto line = [&](FT_Short position, FT_Short thickness) {
        // Positions and thicknesses are in font units, scaled by the vertical scale; FreeType
        // counts them upward from the baseline, so a negative underline position puts the bar
        // below it.
        const FT_Fixed scale = face->size->metrics.y_scale;
        const int offset = roundedPixels(FT_MulFix(position, scale));
        // The bar is at least 1 pixel high, even when the face's thickness rounds to 0.
        const int height = std::max(1, roundedPixels(FT_MulFix(thickness, scale)));
        fillRect(image, x, baseline - offset, width, height, colour);
    };
    if (m_flags & kFontUnderline)
        line(face->underline_position, face->underline_thickness);
    // Without an OS/2 strike-out size, the bar takes the underline thickness at a quarter em above
    // the baseline.
    if (m_flags & kFontStrikeOut) {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->yStrikeoutSize > 0)
            line(os2->yStrikeoutPosition, os2->yStrikeoutSize);
        else
            line(static_cast<FT_Short>(face->units_per_EM / 4), face->underline_thickness);
    }
    return width;
}

} // namespace pf::imaging
