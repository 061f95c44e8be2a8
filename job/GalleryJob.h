#pragma once
// runGalleryJob: one gallery job as the window and the command line start
// it. The steps, in order:
//   1. the build (gallery/BuildGallery.h); a build that did not finish
//      (refused, declined, cancelled, failed) ends the job there;
//   2. with publishing, the upload of the gallery's files in "bilder" and
//      "html", as the build named them (PublishStep.h);
//   3. with raw data, the source-file copies in "roh";
//   4. the closing notices (ClosingNotices.h): what stayed in the gallery's
//      folders, the unusable colour profiles, the unreadable pictures, what
//      could not be written, or else the completion question, whose Yes
//      opens "html/vorsch0.html".
// The save folder stays locked and the form stays locked from the build's
// lockForm to the end of the last step.

#include "gallery/BuildGallery.h"
#include "gallery/GallerySettings.h"
#include "gallery/PictureList.h"
#include "job/JobHost.h"

namespace pf::job {

struct JobOptions {
    gallery::BuildOptions build;
    // The upload sends every file, not only those that changed since the
    // last publish to the same target.
    bool fullUpload = false;
    // The upload deletes on the server the files an earlier publish sent and
    // the gallery no longer has (only those).
    bool removeStale = false;
};

enum class JobOutcome {
    Completed,             // everything asked for was done
    CompletedWithProblems, // built, but a picture could not be read, a file
                           // not be written or the upload failed (the host was told)
    Cancelled,             // stopped before a picture; no pages were written
    Refused,               // did not start; the host was told why
    Declined,              // the answer No to "Überschreiben?"
    Failed,                // the output folders could not be made (the host was told)
};

JobOutcome runGalleryJob(const gallery::GallerySettings& settings,
                         const gallery::PictureList& pictures, JobHost& host,
                         const JobOptions& options = {});

} // namespace pf::job
