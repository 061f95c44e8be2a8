#pragma once
// publishGallery: the job's upload step. It takes the host's login, sends
// the built gallery's files (publish/GalleryUpload.h) with the host as the
// upload's port, and shows one message when files did not reach the server
// or stale files could not be deleted there.

#include "job/GalleryJob.h"

namespace pf::job {

// What the upload did. galleryFiles: the files the build named as the
// gallery's (BuildReport), the only ones sent; knownContents: what the build
// knows some of them hold.
publish::UploadReport publishGallery(const std::string& outputFolder,
                                     const std::vector<std::string>& galleryFiles,
                                     const files::KnownContents& knownContents, JobHost& host,
                                     const JobOptions& options);

// True when everything asked for reached the server: the login worked, no
// file failed and no stale file stayed that was to be deleted.
bool uploadComplete(const publish::UploadReport& report);

// The message for files that did not reach the server and for stale files
// the server did not delete (removeStale); empty when there are none, and
// after a cancel (uploadCancelledText).
std::string uploadIncompleteText(const publish::UploadReport& report);

// The message after the user cancelled the upload, with the files left
// unsent; empty when the upload was not cancelled.
std::string uploadCancelledText(const publish::UploadReport& report);

} // namespace pf::job
