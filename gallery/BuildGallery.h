#pragma once
// buildGallery: turns a picture list and a settings snapshot into a gallery
// below settings.outputFolder, talking to its starter only through the host,
// and reports what it did. It knows nothing of uploads, of the source-file
// copies or of the closing notices: the gallery job (job/GalleryJob.h) runs
// those after it, on the report.
//
// The steps, in order:
//   1. refuse (nothing is removed or written) when the settings or the list
//      are unusable, when a folder the build goes into ("html", "bilder",
//      "roh" with source-file copies) is a symbolic link or holds the build's
//      own source pictures, when another build holds the save folder (made
//      with its parents and locked here), or when a source picture is the
//      very file (device and inode) of one the build would remove or
//      overwrite;
//   2. ask before replacing an earlier gallery (exact names "bilder", "html",
//      "roh"); No ends here;
//   3. read the chosen style sheet (it may lie inside the old tree), write
//      the record of every file this build may remove, rename or write
//      (see BuildRecord.h), remove the earlier gallery's own files that this
//      build does not keep, lock the form, make the "bilder" and "html"
//      folders, give kept pictures their new numbers, and record them;
//   4. view pictures and thumbnails, in parallel on `jobs` workers, a cancel
//      checked before each picture is started; progress in list order; the
//      record then names the pictures made, a cancelled build's too;
//   5. leave the pictures that could not be read out of the pages: the
//      pictures after them move up (their files renamed), and the record
//      names what the pages show;
//   6. overview pages with their page-number pictures (each rendered once),
//      view pages, style sheet copy and the carried pictures;
//   7. the report: what was made and reused, the pictures that could not be
//      read or whose colour profile could not be used, what could not be
//      written, and what stayed in the gallery's folders because the build
//      did not make it (or it is read-only). A built gallery's report holds
//      the save folder and the form until it is dropped.
// The output files are the same whatever the number of workers.
//
// The host is called only from the calling thread (see BuildHost.h for the
// order of its calls).

#include "gallery/BuildHost.h"
#include "gallery/BuildReport.h"
#include "gallery/GallerySettings.h"
#include "gallery/PictureList.h"

namespace pf::gallery {

struct BuildOptions {
    int jobs = 0; // pictures made at once; 0: one per core
    // Make every file anew, whatever the earlier build's record says.
    // Without it, a rebuild keeps the view pictures and thumbnails whose
    // source and shaping settings are unchanged (renaming them when their
    // number moved) and writes only files whose bytes change; the result is
    // the same either way.
    bool fullBuild = false;
};

BuildReport buildGallery(const GallerySettings& settings, const PictureList& pictures,
                         BuildHost& host, const BuildOptions& options = {});

// The number of workers for options.jobs: the number itself, or one per core.
int buildJobs(const BuildOptions& options);

// The bytes of memory the pictures in work may hold together. Their number
// is bounded by the workers too; this keeps a build of large pictures on a
// machine with many cores within bounds.
inline constexpr std::size_t kPictureMemoryBudget = std::size_t{128} << 20;

} // namespace pf::gallery
