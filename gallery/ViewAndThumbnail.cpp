#include "gallery/ViewAndThumbnail.h"

#include "common/Reasons.h"
#include "files/InputFile.h"
#include "gallery/OutputFile.h"
#include "gallery/OutputTree.h"
#include "gallery/PictureMemory.h"
#include "imaging/Decode.h"
#include "imaging/Scale.h"
#include "imaging/jpeg/JpegCodec.h"

#include <algorithm>
#include <new>
#include <optional>

namespace pf::gallery {

namespace {

Result<imaging::Image> scaledTo(imaging::Image picture, PixelSize size)
{
    if (picture.width() == size.width && picture.height() == size.height)
        return picture;
    imaging::Image scaled = imaging::scaleImage(picture, size.width, size.height);
    if (scaled.empty())
        return fail(Reason::NoMemoryToScale);
    return scaled;
}

// The header of a picture file lies in its first bytes (a large EXIF block
// aside, which only makes the memory estimate cautious).
constexpr std::size_t kHeaderBytes = 64 * 1024;

// Why a source picture cannot be read, in the words of the build's report.
std::string sourceReason(const files::OpenFailure& failure)
{
    switch (failure.what) {
    case files::NotOpened::Refused:
    case files::NotOpened::NoStatus:
        return reasonText(Reason::SourceUnreadable, {systemErrorText(failure.error)});
    case files::NotOpened::Folder:
        return reasonText(Reason::SourceIsFolder);
    case files::NotOpened::SymbolicLink:
    case files::NotOpened::NotRegular:
        break;
    }
    return reasonText(Reason::SourceNotARegularFile);
}

bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    return writeOutputFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

} // namespace

Result<ViewAndThumbnail> makeViewAndThumbnail(std::span<const std::uint8_t> source,
                                              const GallerySettings& settings,
                                              imaging::ColourTransforms* transforms)
{
    try {
        const Result<imaging::ImageSize> probed = imaging::probeImageSize(source);
        if (!probed)
            return fail(probed.error());
        const PixelSize trueSize{probed->width, probed->height};
        ViewAndThumbnail result;
        result.sizes = computePictureSizes(trueSize, settings.viewSize, settings.thumbSize,
                                           settings.keepSmallPictures);

        imaging::DecodeNotes notes;
        Result<imaging::Image> view = fail("");
        if (result.sizes.view != trueSize) {
            // Decoded straight to the view size: a JPEG at a reduced scale
            // first, PNG and bitmaps scaled row by row as they decode.
            const imaging::ImageSize viewSize{result.sizes.view.width, result.sizes.view.height};
            Result<std::vector<imaging::Image>> decoded =
                imaging::decodeScaled(source, {&viewSize, 1}, transforms, &notes);
            if (!decoded)
                return fail(decoded.error());
            view = std::move(decoded->front());
        } else {
            // A picture that keeps its size is decoded whole.
            Result<imaging::Image> decoded = imaging::decodeImage(source, {}, transforms, &notes);
            if (!decoded)
                return fail(decoded.error());
            if (decoded->width() != trueSize.width || decoded->height() != trueSize.height) {
                // The header and the pixels disagree: the picture as decoded
                // decides.
                result.sizes =
                    computePictureSizes({decoded->width(), decoded->height()}, settings.viewSize,
                                        settings.thumbSize, settings.keepSmallPictures);
            }
            view = scaledTo(std::move(decoded).value(), result.sizes.view);
            if (!view)
                return fail(view.error());
        }
        result.unusableProfile = std::move(notes.unusableProfile);
        Result<std::vector<std::uint8_t>> viewFile = imaging::encodeJpeg(*view, settings.quality);
        if (!viewFile)
            return fail(viewFile.error());
        result.view = std::move(viewFile).value();

        if (result.sizes.thumbnail == result.sizes.view) {
            // The same picture encoded the same way gives the same bytes.
            result.thumbnail = result.view;
            return result;
        }
        Result<imaging::Image> thumbnail =
            scaledTo(std::move(view).value(), result.sizes.thumbnail);
        if (!thumbnail)
            return fail(thumbnail.error());
        Result<std::vector<std::uint8_t>> thumbnailFile =
            imaging::encodeJpeg(*thumbnail, settings.quality);
        if (!thumbnailFile)
            return fail(thumbnailFile.error());
        result.thumbnail = std::move(thumbnailFile).value();
        return result;
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryForPicture);
    }
}

PictureReport writeViewAndThumbnail(const std::string& sourcePath, int picture,
                                    const GallerySettings& settings, MemoryBudget* budget,
                                    imaging::ColourTransforms* transforms)
{
    PictureReport report;
    Result<ViewAndThumbnail> made = fail("");
    files::FileFingerprint sourceFingerprint;
    // Taken before the source is read: a change while it is read moves its
    // change time past this stamp, so the next build reads it again.
    const std::optional<files::FileStamp> sourceStamp = files::settledFileStamp(sourcePath);
    try {
        files::InputFile source(sourcePath);
        if (!source.isOpen()) {
            report.unreadable = sourceReason(source.failure());
            return report;
        }
        // Read in two steps: the start tells how much memory the picture
        // will take, and the rest is read once the budget grants it.
        const auto readFailed = [&report](int error) {
            report.unreadable = reasonText(Reason::SourceUnreadable, {systemErrorText(error)});
            return report;
        };
        std::vector<std::uint8_t> bytes;
        const std::uint64_t size = source.size();
        if (const int error = source.readUpTo(
                bytes, static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeaderBytes))))
            return readFailed(error);
        std::optional<BudgetShare> share;
        if (budget)
            share.emplace(*budget, picture, estimatePictureMemory(bytes, size, settings));
        if (const int error = source.readUpTo(bytes, static_cast<std::size_t>(size)))
            return readFailed(error);
        sourceFingerprint = {files::hashBytes(bytes), bytes.size()};
        made = makeViewAndThumbnail(bytes, settings, transforms);
    } catch (const std::bad_alloc&) {
        made = fail(Reason::NoMemoryForPicture);
    }
    if (!made) {
        report.unreadable = made.error();
        return report;
    }
    report.unusableProfile = std::move(made->unusableProfile);
    const std::string viewPath =
        outputPath(settings.outputFolder, kPictureFolder, viewPictureName(picture));
    const std::string thumbnailPath =
        outputPath(settings.outputFolder, kPictureFolder, thumbnailName(picture));
    if (!writeBytes(viewPath, made->view))
        report.unwritten.push_back(viewPath);
    if (!writeBytes(thumbnailPath, made->thumbnail))
        report.unwritten.push_back(thumbnailPath);
    if (report.unwritten.empty()) {
        report.fingerprint =
            PictureFingerprint{sourceFingerprint,
                               pictureShape(settings),
                               {files::hashBytes(made->view), made->view.size()},
                               {files::hashBytes(made->thumbnail), made->thumbnail.size()},
                               sourceStamp,
                               files::fileStamp(viewPath, files::FollowLinks::No),
                               files::fileStamp(thumbnailPath, files::FollowLinks::No)};
    }
    return report;
}

} // namespace pf::gallery
