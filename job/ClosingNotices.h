#pragma once
// showClosingNotices: the job's last step. One notice naming what stayed in
// the gallery's folders (and, after a publish, that what of it lies in
// "bilder" or "html" was not sent), one naming the pictures whose colour profile could
// not be used, one naming the pictures that could not be read, and one
// naming what could not be written, or else the completion question, which
// says what the job did (CompletionText.h) and whose Yes opens the gallery's
// first overview page. Each notice only when its list is not empty.

#include "gallery/BuildReport.h"
#include "job/JobHost.h"
#include "publish/GalleryUpload.h"

#include <optional>
#include <string>

namespace pf::job {

// upload: what the publish did, when the job published the gallery.
void showClosingNotices(const std::string& outputFolder, const gallery::BuildReport& report,
                        JobHost& host, const std::optional<publish::UploadReport>& upload);

} // namespace pf::job
