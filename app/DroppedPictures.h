#pragma once
// Files and folders dragged from the file manager onto the picture list:
// one folder alone is opened as by "Verzeichnis:", anything else lists its
// pictures as by "Bilder:" (the pictures directly inside a folder dropped
// with others count as picked one by one).

#include "app/Program.h"

#include <string>
#include <string_view>
#include <vector>

namespace pf::app {

inline constexpr std::string_view kNoDroppedPicturesTitle = "Hinweis";
inline constexpr std::string_view kNoDroppedPicturesText =
    "Unter den abgelegten Dateien ist kein Bild; die Liste bleibt, wie sie war.";

// paths: absolute, as the drop named them. A drop that brings no picture
// changes nothing and says so.
void addDroppedPictures(Program& program, const std::vector<std::string>& paths);

} // namespace pf::app
