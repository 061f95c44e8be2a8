#pragma once
// The build as the gallery job runs it on a gallery with source-file copies:
// the build, then the copies into "roh" (their failures added to the
// report's unwritten), then the hold released. The tests here look at the
// files a build leaves, copies included, without the job's notices.

#include "gallery/BuildGallery.h"
#include "gallery/RawCopies.h"

namespace pf::gallery::testing {

inline BuildReport buildWithCopies(const GallerySettings& settings, const PictureList& pictures,
                                   BuildHost& host, const BuildOptions& options = {})
{
    BuildReport report = buildGallery(settings, pictures, host, options);
    if (report.outcome == BuildOutcome::Built && settings.includeRawData) {
        for (std::string& path : copyRawData(settings, pictures, rawCopyNames(pictures)))
            report.unwritten.push_back(std::move(path));
    }
    report.hold.release();
    return report;
}

} // namespace pf::gallery::testing
