#pragma once
// publishGallery: the job's upload step. It takes the host's login, sends
// the built gallery's files (publish/GalleryUpload.h) with the host as the
// upload's port, and shows one message when files did not reach the server
// or stale files could not be deleted there.

#include "job/GalleryJob.h"

namespace pf::job {

// What the upload did. Of build's report: galleryFiles, the files the build
// named as the gallery's, the only ones sent; knownContents, what the build
// knows some of them hold; unwritten, what it could not write, never sent.
publish::UploadReport publishGallery(const std::string& outputFolder,
                                     const gallery::BuildReport& build, JobHost& host,
                                     const JobOptions& options);

// The gallery files (relative to outputFolder, as galleryFiles names them)
// among the build's unwritten paths: a path as it stands, or followed by a
// reason in brackets.
std::vector<std::string> unwrittenGalleryFiles(const std::string& outputFolder,
                                               const gallery::BuildReport& build);

// True when everything asked for reached the server: the login worked, no
// file failed or was left out, and no stale file stayed that was to be
// deleted.
bool uploadComplete(const publish::UploadReport& report);

// The message for files that did not reach the server and for stale files
// the server did not delete (removeStale); empty when there are none, and
// after a cancel (uploadCancelledText).
std::string uploadIncompleteText(const publish::UploadReport& report);

// The message after the user cancelled the upload, with the files left
// unsent; empty when the upload was not cancelled.
std::string uploadCancelledText(const publish::UploadReport& report);

} // namespace pf::job
