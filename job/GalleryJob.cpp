/*
 * Runs one gallery job's steps in order and turns the result into a JobOutcome. runJob builds,
 * publishes when asked, copies raw data when asked, then shows the closing notices. A build that
 * did not end Built returns at once through unfinished. runGalleryJob wraps the whole run so that
 * any std::exception ends in an error notice and Failed instead of leaving the caller.
 */
#include "job/GalleryJob.h"

#include "common/Reasons.h"
#include "gallery/RawCopies.h"
#include "job/ClosingNotices.h"
#include "job/PublishStep.h"

#include <exception>
#include <new>
#include <optional>

namespace pf::job {

namespace {

JobOutcome unfinished(gallery::BuildOutcome outcome)
{
    // The unfinished build outcomes map one to one; Failed, and Built should it ever arrive here,
    // become Failed.
    switch (outcome) {
    case gallery::BuildOutcome::Cancelled:
        return JobOutcome::Cancelled;
    case gallery::BuildOutcome::Refused:
        return JobOutcome::Refused;
    case gallery::BuildOutcome::Declined:
        return JobOutcome::Declined;
    case gallery::BuildOutcome::Built:
    case gallery::BuildOutcome::Failed:
        break;
    }
    return JobOutcome::Failed;
}

JobOutcome runJob(const gallery::GallerySettings& settings, const gallery::PictureList& pictures,
                  JobHost& host, const JobOptions& options)
{
    // Step 1. The report holds the save folder and the form until it goes,
    // after the last notice.
    gallery::BuildReport report = gallery::buildGallery(settings, pictures, host, options.build);
    if (report.outcome != gallery::BuildOutcome::Built)
        return unfinished(report.outcome);

    // Step 2.
    std::optional<publish::UploadReport> upload;
    if (settings.publish)
        upload = publishGallery(settings.outputFolder, report, host, options);
    // No publish counts as published, so only an upload that was tried and did not complete marks
    // the job troubled.
    const bool published = !upload || uploadComplete(*upload);

    // Step 3.
    if (settings.includeRawData) {
        host.showMessage(gallery::Notice::RawDataCopying, texts::kRawDataTitle,
                         texts::kRawDataText);
        // The raw copies are made after the upload, so they are never sent. Each path that could
        // not be copied joins unwritten, and the removal count grows before the notices show it.
        for (std::string& path : gallery::copyRawData(
                 settings, pictures, gallery::rawCopyNames(pictures), &report.locationsRemoved))
            report.unwritten.push_back(std::move(path));
    }

    // Step 4.
    showClosingNotices(settings.outputFolder, report, host, upload);
    // Kept files and unusable profiles alone do not make the outcome CompletedWithProblems.
    const bool troubled = !report.unreadable.empty() || !report.unwritten.empty() || !published;
    return troubled ? JobOutcome::CompletedWithProblems : JobOutcome::Completed;
}

} // namespace

JobOutcome runGalleryJob(const gallery::GallerySettings& settings,
                         const gallery::PictureList& pictures, JobHost& host,
                         const JobOptions& options)
{
    try {
        return runJob(settings, pictures, host, options);
    } catch (const std::exception& error) {
        // Running out of memory for the lists of the upload or the copies is
        // the only expected way here; the form has been restored by then.
        const bool noMemory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
        host.showMessage(
            gallery::Notice::Problems, gallery::texts::kErrorTitle,
            std::string(gallery::texts::kBuildFailedText) +
                reasonText(noMemory ? Reason::NoMemoryForBuild : Reason::UnexpectedFault));
        return JobOutcome::Failed;
    }
}

} // namespace pf::job
