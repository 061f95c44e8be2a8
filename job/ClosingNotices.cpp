/*
 * Shows the end-of-job notices through the JobHost in a fixed order: kept files, unusable colour
 * profiles, unreadable pictures, and last either the unwritten-files notice or the open-gallery
 * question. Both of the last two begin with the location-removal count, so that count is shown
 * however the job ended. inSentFolder decides whether the kept-files notice also warns that some
 * of them were not uploaded.
 */
#include "job/ClosingNotices.h"

#include "gallery/ListMessage.h"
#include "gallery/OutputTree.h"
#include "job/CompletionText.h"

#include <algorithm>

namespace pf::job {

using gallery::listMessage;
using gallery::Notice;

namespace {

// Whether a kept path lies in one of the folders a publish sends from: the
// user may expect it on the server beside the gallery.
bool inSentFolder(const std::string& outputFolder, std::string_view path)
{
    // This only matches when outputFolder ends with its separator, since the rest of the path must
    // then begin with the folder name itself.
    if (!path.starts_with(outputFolder))
        return false;
    path.remove_prefix(outputFolder.size());
    for (const std::string_view folder : {gallery::kPictureFolder, gallery::kPageFolder}) {
        // The '/' after the name means the path lies inside the folder: with folder "html",
        // "html/a.html" matches, while "html2/a" and a bare "html" do not.
        if (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/')
            return true;
    }
    return false;
}

} // namespace

void showClosingNotices(const std::string& outputFolder, const gallery::BuildReport& report,
                        JobHost& host, const std::optional<publish::UploadReport>& upload)
{
    if (!report.keptFiles.empty()) {
        std::string text = listMessage(texts::kKeptFilesText, report.keptFiles);
        // Only the files the build named are sent: the kept ones stayed at home.
        const bool keptBesideSent =
            std::any_of(report.keptFiles.begin(), report.keptFiles.end(),
                        [&](const std::string& path) { return inSentFolder(outputFolder, path); });
        // The warning is added only after a publish, and only when at least one kept file lies in
        // a sent folder.
        if (upload && keptBesideSent)
            text.append("\r").append(texts::kKeptFilesNotUploadedText);
        host.showMessage(Notice::KeptFiles, texts::kKeptFilesTitle, text);
    }
    if (!report.unusableProfiles.empty()) {
        host.showMessage(Notice::UnusableProfiles, texts::kUnusableProfilesTitle,
                         listMessage(texts::kUnusableProfilesText, report.unusableProfiles));
    }
    if (!report.unreadable.empty()) {
        host.showMessage(Notice::Problems, gallery::texts::kErrorTitle,
                         listMessage(texts::kUnreadablePicturesText, report.unreadable));
    }
    // The last notice says how many copies lost their position.
    std::string locations;
    // One removal uses the singular text; more than one fills the <n> placeholder (4 becomes "4");
    // zero leaves the prefix empty.
    if (report.locationsRemoved == 1) {
        locations = std::string(texts::kLocationRemovedText) + "\r";
    } else if (report.locationsRemoved > 1) {
        locations = texts::kLocationsRemovedText;
        locations.replace(locations.find("<n>"), 3, std::to_string(report.locationsRemoved));
        locations += "\r";
    }
    if (!report.unwritten.empty()) {
        host.showMessage(Notice::Problems, gallery::texts::kErrorTitle,
                         locations + listMessage(gallery::texts::kUnwrittenText, report.unwritten));
    } else {
        const std::string address = gallery::galleryStartAddress(outputFolder);
        // Only Yes opens the gallery; any other answer ends the job without further notice.
        if (host.askYesNo(gallery::Question::OpenGallery, texts::kOpenGalleryTitle,
                          locations + completionText(report, upload, address)) ==
            gallery::Answer::Yes)
            host.openGallery(address);
    }
}

} // namespace pf::job
