#include "app/PreviewHandlers.h"

#include "app/ControlIds.h"
#include "app/Wizard.h"
#include "files/AtomicFile.h"
#include "gallery/PictureList.h"
#include "imaging/Decode.h"
#include "imaging/Rotate.h"
#include "imaging/Scale.h"
#include "imaging/TurnedPicture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pf::app {

using namespace controls;

namespace {

// Every preview picture is centred on this point of the client area.
constexpr int kPreviewCentreX = 537;
constexpr int kPreviewCentreY = 177;
// A preview is made at this height; wider than kPreviewMaxWidth (or higher
// than kPreviewMaxHeight) it does not fit the area and is not shown.
constexpr int kPreviewHeight = 150;
constexpr int kPreviewMaxWidth = 235;
constexpr int kPreviewMaxHeight = 200;
// The turned preview is made at this width before it is turned.
constexpr int kTurnedPreviewWidth = 130;
// The preview control is created at this size and then takes its picture's.
constexpr int kPreviewControlSide = 180;

// Rounded to the nearest whole pixel, a half to the even neighbour (the
// default rounding mode), and at least 1: a very narrow picture still gets a
// one-pixel side rather than none.
int roundedSide(double value)
{
    return std::max(1, static_cast<int>(std::nearbyint(value)));
}

// The clockwise angle chosen in list 101: "90°", "180°", "270°".
int chosenAngle(const ui::Window& window)
{
    switch (window.selectedIndex(kRotationAngle)) {
    case 1:
        return 180;
    case 2:
        return 270;
    default:
        return 90;
    }
}

// The full path of a list row, by the list's own rule (folder + name in
// Folder mode, the name alone in SingleFiles mode).
std::string rowPath(const Program& program, int row)
{
    gallery::PictureList one;
    one.sourceMode = program.state.sourceMode;
    one.sourceFolder = program.state.sourceFolder;
    one.rows.push_back({program.window.cell(kPictureList, row, 0), {}, {}, {}});
    return gallery::entryPath(one, 0);
}

struct LoadedPicture {
    imaging::ImageSize trueSize;
    imaging::Image picture; // scaled to the size asked for
};

// The file's true size from its header. The bytes stay in bytes for the
// decode that follows, so the file is read once.
Result<imaging::ImageSize> readHeader(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    Result<std::vector<std::uint8_t>> read = files::readWholeFile(path);
    if (!read)
        return fail(read.error());
    bytes = std::move(read).value();
    return imaging::probeImageSize(bytes);
}

// Decodes bytes just large enough for width x height (shrink on load) and
// scales to exactly that size.
Result<imaging::Image> decodeAt(const std::vector<std::uint8_t>& bytes, int width, int height)
{
    Result<imaging::Image> decoded = imaging::decodeImage(bytes, imaging::SizeHint{width, height});
    if (!decoded)
        return fail(decoded.error());
    imaging::Image scaled = imaging::scaleImage(*decoded, width, height);
    if (scaled.empty())
        return fail("the picture cannot be scaled to " + std::to_string(width) + " x " +
                    std::to_string(height));
    return scaled;
}

// Control 17 made anew, showing picture centred on the preview centre.
void showPreview(ui::Window& window, const imaging::Image& picture)
{
    const ui::Rect place{kPreviewCentreX - picture.width() / 2,
                         kPreviewCentreY - picture.height() / 2, kPreviewControlSide,
                         kPreviewControlSide};
    if (window.createControl(kPreview, ui::ControlSpec(ui::ControlKind::Image, place)))
        window.setPicture(kPreview, picture);
}

// Reads the file, turns it in its own format and replaces it atomically.
// A link is followed, so the picture it points to is turned and the link
// stays a link.
Status turnPictureFile(const std::string& path, int angle)
{
    std::error_code error;
    std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error)
        target = path; // the read below reports why
    Result<std::vector<std::uint8_t>> bytes = files::readWholeFile(target.string());
    if (!bytes)
        return fail(bytes.error());
    Result<imaging::TurnedPicture> turned = imaging::turnEncodedPicture(*bytes, angle);
    if (!turned)
        return fail(turned.error());
    return files::writeFileAtomically(target.string(), turned->bytes);
}

} // namespace

void previewSelectedPicture(Program& program)
{
    ui::Window& window = program.window;
    window.setEnabled(kRotate, true);
    window.setEnabled(kRotationAngle, true);
    const int row = window.selectedIndex(kPictureList);
    if (row < 0)
        return;
    program.state.previewIndex = row;
    window.destroyControl(kPreview);

    const auto refuse = [&] {
        window.setVisible(kPreviewTooWide, true);
        program.state.previewVisible = false;
    };
    std::vector<std::uint8_t> bytes;
    const Result<imaging::ImageSize> size = readHeader(rowPath(program, row), bytes);
    if (!size) {
        window.setCell(kPictureList, row, 2, "");
        window.setCell(kPictureList, row, 3, "");
        refuse();
        return;
    }
    window.setCell(kPictureList, row, 2, std::to_string(size->width));
    window.setCell(kPictureList, row, 3, std::to_string(size->height));

    // The size check needs only the header: a picture too wide is never
    // decoded.
    const int width = roundedSide(double(kPreviewHeight) * size->width / size->height);
    if (width > kPreviewMaxWidth || kPreviewHeight > kPreviewMaxHeight) {
        refuse();
        return;
    }
    const Result<imaging::Image> preview = decodeAt(bytes, width, kPreviewHeight);
    if (!preview) {
        refuse();
        return;
    }
    program.state.previewVisible = true;
    window.setVisible(kPreviewTooWide, false);
    showPreview(window, *preview);
}

void rotatePreview(Program& program)
{
    ui::Window& window = program.window;
    const int angle = chosenAngle(window);
    window.destroyControl(kPreview);
    const int row = window.selectedIndex(kPictureList);
    if (row < 0)
        return;
    program.state.previewIndex = row;

    std::vector<std::uint8_t> bytes;
    const Result<imaging::ImageSize> size = readHeader(rowPath(program, row), bytes);
    Result<imaging::Image> small =
        size ? decodeAt(bytes, kTurnedPreviewWidth,
                        roundedSide(double(kTurnedPreviewWidth) * size->height / size->width))
             : Result<imaging::Image>(fail(size.error()));
    const imaging::Image turned = small ? imaging::rotateImage(*small, angle) : imaging::Image();
    if (turned.empty()) {
        // Nothing to turn, so nothing to save either.
        window.setVisible(kPreviewTooWide, true);
        return;
    }
    window.setVisible(kPreviewTooWide, false);
    showPreview(window, turned);
    window.setEnabled(kSaveRotated, true);
}

void saveRotatedPicture(Program& program)
{
    ui::Window& window = program.window;
    if (!window.askYesNo(kSaveQuestionTitle, kSaveQuestionText))
        return;
    const int row = window.selectedIndex(kPictureList);
    if (row < 0)
        return;
    program.state.previewIndex = row;
    const std::string path = rowPath(program, row);
    if (const Status saved = turnPictureFile(path, chosenAngle(window)); !saved) {
        window.showMessage(kErrorTitle,
                           std::string(kSaveFailedText) + "\r" + path + "\r" + saved.error());
        return;
    }
    window.setEnabled(kSaveRotated, false);
}

} // namespace pf::app
