/*
 * Turns the program's font sizes, faces, captions and pictures into the values FLTK draws with.
 */
#include "ui/fltk/FltkValues.h"

#include <FL/Fl.H>

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

namespace pf::ui::fltk {

int pointsToPixels(int points)
{
    // Worked: 10 points is 10 × 96 / 72 × 0.9 = 12 pixels; 9 points gives 10.8, rounded to 11.
    return static_cast<int>(std::lround(points * 96.0 / 72.0 * 0.9));
}

// Xft reads a leading 'B' as bold and ' ' as regular.
Fl_Font fontIndex(const Font& font)
{
    static std::map<std::pair<std::string, bool>, Fl_Font> indices;
    // A deque leaves earlier strings in place as it grows, so the name pointers already given to
    // FLTK stay valid.
    static std::deque<std::string> names; // FLTK keeps the pointers
    const auto key = std::make_pair(font.face, font.bold);
    if (auto it = indices.find(key); it != indices.end())
        return it->second;
    // Indices run up from FL_FREE_FONT in first-use order, the map's size being the next free
    // offset.
    const Fl_Font index = static_cast<Fl_Font>(FL_FREE_FONT + static_cast<int>(indices.size()));
    names.push_back((font.bold ? "B" : " ") + font.face);
    Fl::set_font(index, names.back().c_str());
    indices[key] = index;
    return index;
}

std::string literalButtonCaption(std::string_view text)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

std::unique_ptr<Fl_RGB_Image> toFltkImage(const imaging::Image& picture)
{
    if (picture.empty())
        return nullptr;
    auto* pixels = new uchar[picture.byteSize()];
    std::memcpy(pixels, picture.data(), picture.byteSize());
    auto image = std::make_unique<Fl_RGB_Image>(pixels, picture.width(), picture.height(), 3);
    // With alloc_array set, the image deletes the pixels with delete[] when destroyed; 3 is bytes
    // per pixel.
    image->alloc_array = 1;
    return image;
}

} // namespace pf::ui::fltk
