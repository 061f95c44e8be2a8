#pragma once
// The About picture as it is shown: the picture the program carries, which
// tells the history of the name (version 0.0.1 of 30 April 2005), with the
// version of this program written across its foot.

#include "imaging/Image.h"

#include <string>

namespace pf::app {

// "Programmversion 1.0.0": the line written on the picture.
std::string programVersionLine();

// A copy of about with programVersionLine() centred in its bottom 16 rows;
// the copy unchanged when no font can be opened.
imaging::Image aboutPictureWithVersion(const imaging::Image& about);

} // namespace pf::app
