#pragma once
// showClosingNotices: the job's last step. One notice naming what stayed in
// the gallery's folders, one naming the pictures whose colour profile could
// not be used, one naming the pictures that could not be read, and one
// naming what could not be written, or else the completion question, whose
// Yes opens the gallery's first overview page. Each only when its list is
// not empty.

#include "gallery/BuildReport.h"
#include "job/JobHost.h"

namespace pf::job {

void showClosingNotices(const std::string& outputFolder, const gallery::BuildReport& report,
                        JobHost& host);

} // namespace pf::job
