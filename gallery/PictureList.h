#pragma once
// PictureList: the source pictures of the next gallery in display order; the
// row index is the picture number of the build, counted from 0. The list
// knows where its rows came from (one folder, or files picked one by one),
// since that decides each picture's full path and file name.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pf::gallery {

enum class SourceMode { Folder = 0, SingleFiles = 1 };

// One row of the list, as its four columns show it.
struct PictureEntry {
    std::string name;   // Folder: the file name; SingleFiles: the full path
    std::string sizeKb; // the size in KB as shown ("1.50")
    std::string width;  // width in pixels, empty until previewed
    std::string height; // height in pixels, empty until previewed
};

struct PictureList {
    SourceMode sourceMode = SourceMode::Folder;
    // In Folder mode the scanned folder, ending with "/"; empty otherwise.
    std::string sourceFolder;
    std::vector<PictureEntry> rows;

    std::size_t size() const { return rows.size(); }
    bool empty() const { return rows.empty(); }
};

// The full path of a row: sourceFolder followed by the row's name in Folder
// mode, the name alone in SingleFiles mode.
std::string entryPath(const PictureList& list, std::size_t row);

// The file name of a row: its name in Folder mode, the part after the last
// "/" of the full path in SingleFiles mode.
std::string_view entryFileName(const PictureList& list, std::size_t row);

} // namespace pf::gallery
