/*
 * Turns the form's controls and the ApplicationState into a GallerySettings snapshot and runs one
 * gallery job with it. runGalleryBuild first copies the description-size spin into the state and
 * clears the source folder for single files. It then takes the snapshot and the picture list, and
 * builds a WindowJobHost from the publishing panel's connection settings, the trusted-hosts file
 * and the user's known_hosts path before the job runs.
 */
#include "app/BuildHandler.h"

#include "app/ControlIds.h"
#include "app/PictureListHandlers.h"
#include "app/PublishingPanel.h"
#include "app/WindowJobHost.h"
#include "job/GalleryJob.h"
#include "publish/TrustedHosts.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

namespace pf::app {

using namespace controls;

namespace {

// A list's chosen item, the first one when none is chosen.
int chosenItem(const ui::Window& window, ui::ControlId id, int last)
{
    // selectedIndex can lie outside the list's positions, for instance -1 when nothing is chosen;
    // clamping turns -1 into 0 and anything past last into last, so the enum casts below get a
    // listed position.
    return std::clamp(window.selectedIndex(id), 0, last);
}

// The decimal text as a number; fallback for any other text.
int wholeNumber(const std::string& text, int fallback)
{
    // from_chars must succeed and consume the whole text: "3" gives 3, while "", " 3", "+3" or
    // "3x" give fallback.
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : fallback;
}

} // namespace

gallery::GallerySettings gallerySettingsFromForm(const Program& program)
{
    const ui::Window& window = program.window;
    const ApplicationState& state = program.state;
    gallery::GallerySettings settings;
    settings.title = window.text(kTitle);
    settings.description = window.text(kDescription);
    settings.outputFolder = window.text(kOutputFolder);
    // The clamped list position is cast straight to the enum: the list's first entry becomes the
    // enum's value 0, and so on up to 4.
    settings.viewSize = static_cast<gallery::ViewSize>(chosenItem(window, kViewSize, 4));
    settings.thumbSize = static_cast<gallery::ThumbSize>(chosenItem(window, kThumbSize, 2));
    settings.descriptionPosition =
        static_cast<gallery::DescriptionPosition>(chosenItem(window, kDescriptionPosition, 1));
    settings.descriptionOnAllPages = window.isChecked(kDescriptionOnAllPages);
    settings.descriptionFontSize = wholeNumber(state.descriptionFontSize, 1);
    settings.borderWidth = window.value(kBorderWidth);
    settings.keepSmallPictures = window.isChecked(kKeepSmallPictures);
    settings.ruleAbove = window.isChecked(kRuleAbove);
    settings.ruleBelow = window.isChecked(kRuleBelow);
    settings.ruleAsImage = window.isChecked(kRuleAsImage);
    settings.columns = state.columns;
    settings.rows = state.rows;
    settings.quality = window.value(kQuality);
    settings.backgroundColour = state.backgroundColour;
    settings.textColour = state.textColour;
    settings.styleSheetPath = state.styleSheetPath;
    settings.useStyleSheet = state.useStyleSheet;
    settings.includeRawData =
        window.hasControl(kIncludeRawData) && window.isChecked(kIncludeRawData);
    settings.publish = window.isChecked(kPublish);
    // "Wie bisher" leaves the design to the gallery in the save folder.
    switch (chosenItem(window, kPageDesign, 2)) {
    case 1:
        settings.pageDesign = gallery::PageDesign::Modern;
        break;
    case 2:
        settings.pageDesign = gallery::PageDesign::Classic;
        break;
    default:
        break;
    }
    settings.order = static_cast<gallery::PictureOrder>(chosenItem(window, kPictureOrder, 1));
    settings.keepLocation = window.isChecked(kKeepLocation);
    return settings;
}

void runGalleryBuild(Program& program)
{
    // Must come before the snapshot: gallerySettingsFromForm reads the font size from the state,
    // not from the spin, so without this line it would see the value an earlier build stored, or
    // the initial "1".
    program.state.descriptionFontSize = std::to_string(program.window.value(kDescriptionSize));
    if (program.state.sourceMode == gallery::SourceMode::SingleFiles)
        program.state.sourceFolder.clear();
    const gallery::GallerySettings settings = gallerySettingsFromForm(program);
    const gallery::PictureList pictures = pictureListFromForm(program);

    // known_hosts is looked up only under an absolute HOME; an unset, empty or relative HOME
    // passes an empty path instead.
    const char* home = std::getenv("HOME");
    WindowJobHost host(program.window, connectionSettingsFromPanel(program),
                       publish::trustedHostsFile(settingsLocation(program.options)),
                       home && *home == '/' ? std::string(home) + "/.ssh/known_hosts" : "");
    job::JobOptions options;
    options.build.jobs = program.options.buildJobs;
    // Every outcome has already been told to the user through the host's
    // messages; the form goes on either way.
    (void)job::runGalleryJob(settings, pictures, host, options);
}

} // namespace pf::app
