#include "job/ClosingNotices.h"

#include "gallery/ListMessage.h"
#include "gallery/OutputTree.h"

namespace pf::job {

using gallery::listMessage;
using gallery::Notice;

void showClosingNotices(const std::string& outputFolder, const gallery::BuildReport& report,
                        JobHost& host)
{
    if (!report.keptFiles.empty()) {
        host.showMessage(Notice::KeptFiles, texts::kKeptFilesTitle,
                         listMessage(texts::kKeptFilesText, report.keptFiles));
    }
    if (!report.unusableProfiles.empty()) {
        host.showMessage(Notice::UnusableProfiles, texts::kUnusableProfilesTitle,
                         listMessage(texts::kUnusableProfilesText, report.unusableProfiles));
    }
    if (!report.unreadable.empty()) {
        host.showMessage(Notice::Problems, gallery::texts::kErrorTitle,
                         listMessage(texts::kUnreadablePicturesText, report.unreadable));
    }
    if (!report.unwritten.empty()) {
        host.showMessage(Notice::Problems, gallery::texts::kErrorTitle,
                         listMessage(gallery::texts::kUnwrittenText, report.unwritten));
    } else if (host.askYesNo(gallery::Question::OpenGallery, texts::kOpenGalleryTitle,
                             texts::kOpenGalleryText) == gallery::Answer::Yes) {
        host.openGallery(gallery::galleryStartAddress(outputFolder));
    }
}

} // namespace pf::job
