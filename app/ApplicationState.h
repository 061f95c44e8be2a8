#pragma once
// ApplicationState: the program-wide values the handlers and the build share.
// One instance lives for the whole run, inside the Program.

#include "gallery/PictureList.h"
#include "publish/ConnectionSettings.h"

#include <optional>
#include <string>
#include <vector>

namespace pf::app {

struct ApplicationState {
    // Where the rows of the picture list came from (set by the folder and the
    // single-files buttons) and, in Folder mode, the folder ending with "/".
    gallery::SourceMode sourceMode = gallery::SourceMode::Folder;
    std::string sourceFolder;
    // In SingleFiles mode each row's full path, in row order: the list shows
    // only the file names (the path is the row's tooltip). Empty in Folder
    // mode, where the folder and the name make the path.
    std::vector<std::string> pictureFiles;
    // Colours as "#" and six hexadecimal digits. The defaults are lower case,
    // chosen colours upper case (colourToHtml).
    std::string textColour = "#000000";
    std::string backgroundColour = "#ffffff";
    // The HTML font size of the description, as text; taken from kDescriptionSize when
    // a build starts.
    std::string descriptionFontSize = "1";
    // The chosen style sheet, shown in kStyleSheetPath; off until one is
    // chosen.
    std::string styleSheetPath;
    bool useStyleSheet = false;
    // Read from "ftp.dat" at start-up; seeds the publishing panel, and keeps
    // what it has no field for: the SFTP key file (kChooseKeyFile changes
    // it) and active mode.
    publish::ConnectionSettings connectionSettings;
    // Whether the preview control shows a picture a preview placed, and the
    // row whose picture was loaded last.
    bool previewVisible = false;
    int previewIndex = 0;
    // The turned picture the preview shows after "Drehen": the row, its file
    // and the angle. "Speichern" writes exactly this; it is forgotten (and
    // "Speichern" disabled) as soon as the selection or the angle changes.
    struct ShownTurn {
        int row = -1;
        std::string path;
        int angle = 0;
    };
    std::optional<ShownTurn> shownTurn;
    // Thumbnail table of the overview pages, sampled from kRows and kColumns
    // before each wait of the event loop.
    int rows = 6;
    int columns = 4;
};

} // namespace pf::app
