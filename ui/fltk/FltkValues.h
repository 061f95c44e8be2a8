#pragma once
// Our values as FLTK takes them: font sizes and faces, button captions and
// pictures. Private to ui/fltk/.

#include "imaging/Image.h"
#include "ui/Control.h"

#include <FL/Enumerations.H>
#include <FL/Fl_RGB_Image.H>

#include <memory>
#include <string>
#include <string_view>

namespace pf::ui::fltk {

// Points at 96 dots per inch as FLTK's pixel sizes, a tenth smaller: the
// desktop's sans-serif face (DejaVu Sans) runs about a tenth wider, with a
// taller lower case, than the faces such form layouts were drawn for, and the
// smaller size gives the same look in the same room.
int pointsToPixels(int points);

// FLTK's font index for a face and weight; each gets one on first use, and
// fontconfig finds the closest installed face for a name it does not know.
Fl_Font fontIndex(const Font& font);

// A caption with every "&" doubled: FLTK reads "&" as a shortcut mark, our
// captions are literal.
std::string literalButtonCaption(std::string_view text);

// A copy of picture as an FLTK image that owns its pixels; nullptr for an
// empty picture.
std::unique_ptr<Fl_RGB_Image> toFltkImage(const imaging::Image& picture);

} // namespace pf::ui::fltk
