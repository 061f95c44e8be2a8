#pragma once
// Pictures named when the program is started: `pictureforge FOLDER` or
// `pictureforge PICTURE...`, which is also how a file manager's "Open with"
// hands over what the user selected. They go into the list as the folder
// button or the single-files button would put them there.

#include "common/Result.h"

#include <string>
#include <vector>

namespace pf::app {

struct StartPictures {
    std::string folder;             // a folder to list; empty for none
    std::vector<std::string> files; // picture files, in the order given
};

// Resolves the paths against workingFolder. One folder alone, or any number
// of regular files; anything else (a missing path, a folder beside other
// paths) fails with a German reason naming the path, and nothing is opened.
Result<StartPictures> resolveStartPictures(const std::vector<std::string>& paths,
                                           const std::string& workingFolder);

} // namespace pf::app
