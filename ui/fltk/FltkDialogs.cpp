// FltkWindow's modal dialogs and desktop services: our message box, FLTK's
// native file and folder choosers, FLTK's colour chooser, the desktop opener.

#include "common/DesktopOpener.h"
#include "ui/TextRules.h"
#include "ui/fltk/FltkValues.h"
#include "ui/fltk/MessageDialog.h"
#include "ui/fltk/SecretDialog.h"
#include "ui/fltk/WindowState.h"

#include <FL/Fl.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Native_File_Chooser.H>

#include <algorithm>
#include <cctype>

namespace pf::ui {

namespace {

// FLTK's filter patterns match case-sensitively; "*.jpg" becomes
// "*.[jJ][pP][gG]", several patterns one "{a,b}" alternative.
std::string fltkFilter(const FileFilter& filter)
{
    std::string pattern;
    // Patterns are joined with commas; an empty pattern list leaves an empty pattern after the
    // tab.
    for (std::size_t i = 0; i < filter.patterns.size(); ++i) {
        if (i > 0)
            pattern += ',';
        for (unsigned char c : filter.patterns[i]) {
            if (std::isalpha(c)) {
                pattern += '[';
                pattern += static_cast<char>(std::tolower(c));
                pattern += static_cast<char>(std::toupper(c));
                pattern += ']';
            } else {
                pattern += static_cast<char>(c);
            }
        }
    }
    // A single pattern stays bare; "*.jpg" and "*.png" together give
    // "{*.[jJ][pP][gG],*.[pP][nN][gG]}".
    if (filter.patterns.size() > 1)
        pattern = "{" + pattern + "}";
    // FLTK's filter string puts a tab between label and pattern and a newline between filters, so
    // the label may hold neither.
    std::string label = filter.label;
    std::replace(label.begin(), label.end(), '\t', ' ');
    std::replace(label.begin(), label.end(), '\n', ' ');
    return label + "\t" + pattern;
}

std::string withoutTrailingSlash(std::string path)
{
    // The size check keeps a lone "/" as the root; "/home/a//" becomes "/home/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::optional<std::string> askTyped(Fl_Window* owner, std::string_view title, std::string_view text,
                                    fltk::Typing typing)
{
    // The dialog gets the default control font as an FLTK index and a pixel size, the same
    // conversion the controls' fonts go through.
    const Font font = defaultControlFont();
    std::optional<std::string> answer =
        fltk::runSecretDialog(owner, std::string(title), withLfBreaks(text), typing,
                              fltk::fontIndex(font), fltk::pointsToPixels(font.points));
    Fl::flush(); // off the screen now, as an answered message box
    return answer;
}

} // namespace

MessageAnswer FltkWindow::messageBox(std::string_view title, std::string_view text,
                                     MessageButtons buttons)
{
    const Font font = defaultControlFont();
    const MessageAnswer answer =
        fltk::runMessageDialog(m_impl->window.get(), std::string(title), withLfBreaks(text),
                               buttons, fltk::fontIndex(font), fltk::pointsToPixels(font.points));
    // The dialog is gone only once the display hears of it; the caller may go
    // on with long work (a build, a save) before the window waits for events
    // again, and the answered dialog must not stay on the screen meanwhile.
    Fl::flush();
    return answer;
}

std::optional<std::string> FltkWindow::chooseFolder(std::string_view title,
                                                    std::string_view startFolder)
{
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_DIRECTORY);
    const std::string titleText(title);
    const std::string start(startFolder);
    chooser.title(titleText.c_str());
    // An empty start folder leaves the chooser's starting directory unset.
    if (!start.empty())
        chooser.directory(start.c_str());
    // show() returns 0 for a choice, 1 for cancel and -1 for an error; cancel, error and an empty
    // name all give nullopt.
    if (chooser.show() != 0 || !chooser.filename() || !*chooser.filename())
        return std::nullopt;
    return withoutTrailingSlash(chooser.filename());
}

std::vector<std::string> FltkWindow::chooseFiles(std::string_view title, const FileFilter& filter)
{
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_MULTI_FILE);
    const std::string titleText(title);
    const std::string filterText = fltkFilter(filter);
    chooser.title(titleText.c_str());
    chooser.filter(filterText.c_str());
    std::vector<std::string> files;
    // Cancel and error both give an empty list, as does a choice whose names are all empty.
    if (chooser.show() != 0)
        return files;
    // Null or empty names are skipped, so the list may be shorter than count().
    for (int i = 0; i < chooser.count(); ++i)
        if (const char* name = chooser.filename(i); name && *name)
            files.emplace_back(name);
    return files;
}

std::optional<std::string> FltkWindow::chooseFile(std::string_view title, const FileFilter& filter)
{
    Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_FILE);
    const std::string titleText(title);
    const std::string filterText = fltkFilter(filter);
    chooser.title(titleText.c_str());
    chooser.filter(filterText.c_str());
    // As in chooseFolder, only a non-empty chosen name comes back, here unchanged.
    if (chooser.show() != 0 || !chooser.filename() || !*chooser.filename())
        return std::nullopt;
    return std::string(chooser.filename());
}

std::optional<imaging::Rgb> FltkWindow::chooseColour(std::string_view title, imaging::Rgb start)
{
    const std::string titleText(title);
    // The chooser starts at start's colour and writes the picked components back through these
    // references.
    uchar red = start.r;
    uchar green = start.g;
    uchar blue = start.b;
    // fl_color_chooser returns nonzero for OK and 0 for cancel; the final 2 opens it in its
    // hex-value mode.
    const bool chosen = fl_color_chooser(titleText.c_str(), red, green, blue, 2) != 0;
    Fl::flush(); // off the screen now, as an answered message box
    // A cancel gives nullopt rather than start, so the caller keeps its own colour.
    if (!chosen)
        return std::nullopt;
    return imaging::Rgb{red, green, blue};
}

std::optional<std::string> FltkWindow::askSecret(std::string_view title, std::string_view text)
{
    // The same dialog as askText, with Typing::Masked instead of Typing::Shown; both return
    // whatever runSecretDialog returns.
    return askTyped(m_impl->window.get(), title, text, fltk::Typing::Masked);
}

std::optional<std::string> FltkWindow::askText(std::string_view title, std::string_view text)
{
    return askTyped(m_impl->window.get(), title, text, fltk::Typing::Shown);
}

Status FltkWindow::openAddress(std::string_view address)
{
    // Only starts the opener and reports that start; both waitEvent loops call reapDesktopOpeners
    // on each pass.
    return startDesktopOpener(address);
}

} // namespace pf::ui
