/*
 * Makes the JPEG files of one picture from a single decode and writes them with a fingerprint.
 * writeViewAndThumbnail reads the source in two steps, so that a memory budget can be reserved
 * from its header. It then hands the bytes to makeViewAndThumbnail and writes the view, the
 * thumbnail and, in the modern design, their twins. makeViewAndThumbnail probes the size, decodes
 * straight to the largest picture needed, then scales each smaller picture from a larger one,
 * reusing bytes where two sizes match.
 */
#include "gallery/ViewAndThumbnail.h"

#include "common/Reasons.h"
#include "files/InputFile.h"
#include "gallery/OutputFile.h"
#include "gallery/OutputTree.h"
#include "gallery/PictureMemory.h"
#include "gallery/TwinSizes.h"
#include "imaging/Decode.h"
#include "imaging/Scale.h"
#include "imaging/jpeg/JpegCodec.h"

#include <algorithm>
#include <new>
#include <optional>

namespace pf::gallery {

namespace {

// Takes the picture by value, so one already at the size is returned without scaling. An empty
// result from scaleImage is reported as lack of memory to scale.
Result<imaging::Image> scaledTo(imaging::Image picture, PixelSize size)
{
    if (picture.width() == size.width && picture.height() == size.height)
        return picture;
    imaging::Image scaled = imaging::scaleImage(picture, size.width, size.height);
    if (scaled.empty())
        return fail(Reason::NoMemoryToScale);
    return scaled;
}

// Leaves its argument intact: a picture already at the size is cloned rather than moved, so the
// caller can still scale other pictures from it.
Result<imaging::Image> scaledCopy(const imaging::Image& picture, PixelSize size)
{
    if (picture.width() == size.width && picture.height() == size.height)
        return picture.clone();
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
    // Refused and NoStatus carry a system error and are described with it. Symbolic links, other
    // non-regular files and any value the switch does not name all end at the final return.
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

// Views the bytes as chars for writeOutputFile; false means the file could not be written.
bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    return writeOutputFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

} // namespace

Result<ViewAndThumbnail> makeViewAndThumbnail(std::span<const std::uint8_t> source,
                                              const GallerySettings& settings,
                                              imaging::ColourTransforms* transforms)
{
    // A bad_alloc anywhere in probing, decoding, scaling or encoding becomes NoMemoryForPicture
    // instead of escaping.
    try {
        // Only the header is read here; its size drives every size computed below.
        const Result<imaging::ImageSize> probed = imaging::probeImageSize(source);
        if (!probed)
            return fail(probed.error());
        const PixelSize trueSize{probed->width, probed->height};
        ViewAndThumbnail result;
        result.sizes = computePictureSizes(trueSize, settings.viewSize, settings.thumbSize,
                                           settings.keepSmallPictures);

        // Twins are made only in the modern design. In the classic design sharpSizes and the twin
        // byte vectors keep their defaults.
        const bool sharp = pageDesignOf(settings) == PageDesign::Modern;
        if (sharp)
            result.sharpSizes = twinSizes(source, trueSize, result.sizes);
        // In the modern design the twin view is the largest picture made, so the decode aims at it
        // and every other picture is scaled down from there.
        const PixelSize decodeFor = sharp ? result.sharpSizes.view : result.sizes.view;

        // Decoded straight to the largest picture made from it: a JPEG at a
        // reduced scale first, PNG and bitmaps scaled row by row as they
        // decode. A picture that keeps its size is decoded whole.
        imaging::DecodeNotes notes;
        // A placeholder error; each branch below replaces it or returns before it is read.
        Result<imaging::Image> decoded = fail("");
        // Only one size is requested from decodeScaled, and its picture is taken from front().
        if (decodeFor != trueSize) {
            const imaging::ImageSize size{decodeFor.width, decodeFor.height};
            Result<std::vector<imaging::Image>> scaled =
                imaging::decodeScaled(source, {&size, 1}, transforms, &notes);
            if (!scaled)
                return fail(scaled.error());
            decoded = std::move(scaled->front());
        } else {
            decoded = imaging::decodeImage(source, {}, transforms, &notes);
            if (!decoded)
                return fail(decoded.error());
            if (decoded->width() != trueSize.width || decoded->height() != trueSize.height) {
                // The header and the pixels disagree (an icon's entries): the
                // picture as decoded decides.
                const PixelSize decodedSize{decoded->width(), decoded->height()};
                result.sizes = computePictureSizes(decodedSize, settings.viewSize,
                                                   settings.thumbSize, settings.keepSmallPictures);
                // twinSizes judged the header's size, so the twins for the decoded size come from
                // sharpPictureSizes without a decode width.
                if (sharp)
                    result.sharpSizes = sharpPictureSizes(decodedSize, result.sizes);
            }
        }
        // Kept so the report can say why the colours were taken as sRGB.
        result.unusableProfile = std::move(notes.unusableProfile);

        // Each picture is scaled from the next larger one and encoded; one
        // of the same size as its source is that source's bytes again.
        using Bytes = std::vector<std::uint8_t>;
        // Encodes at settings.quality into target. On failure target is left as it was and the
        // error is passed up.
        const auto encoded = [&](const imaging::Image& picture, Bytes& target) -> Status {
            Result<Bytes> file = imaging::encodeJpeg(picture, settings.quality);
            if (!file)
                return fail(file.error());
            target = std::move(file).value();
            return {};
        };
        // From here large holds the biggest picture. In the modern design it becomes the twin
        // view; in the classic design it is moved into the scale to the view size.
        imaging::Image large = std::move(decoded).value();
        if (sharp) {
            // Moving large in and assigning the result back avoids a copy when the twin view
            // already has the decoded size.
            Result<imaging::Image> sharpView = scaledTo(std::move(large), result.sharpSizes.view);
            if (!sharpView)
                return fail(sharpView.error());
            large = std::move(sharpView).value();
            if (Status made = encoded(large, result.sharpView); !made)
                return fail(made.error());
        }
        // The view picture's twin stays for the thumbnail's twin.
        Result<imaging::Image> view = sharp ? scaledCopy(large, result.sizes.view)
                                            : scaledTo(std::move(large), result.sizes.view);
        if (!view)
            return fail(view.error());
        // Equal 1x and 2x view sizes reuse the twin's bytes, as encoding the same picture at the
        // same quality again would give them.
        if (sharp && result.sizes.view == result.sharpSizes.view) {
            result.view = result.sharpView;
        } else if (Status made = encoded(*view, result.view); !made) {
            return fail(made.error());
        }
        if (sharp) {
            // A twin thumbnail as large as the twin view reuses its bytes rather than being scaled
            // and encoded again.
            if (result.sharpSizes.thumbnail == result.sharpSizes.view) {
                result.sharpThumbnail = result.sharpView;
            } else {
                // From the smallest picture that still covers it: the 1x view
                // picture when it is wide enough, a quarter of the pixels to
                // go through.
                const bool fromView =
                    result.sharpSizes.thumbnail.width <= result.sizes.view.width &&
                    result.sharpSizes.thumbnail.height <= result.sizes.view.height;
                // Example: a 320x240 twin thumbnail with a 1024x768 view is scaled from a copy of
                // the view, so view stays usable for the 1x thumbnail. A twin thumbnail larger
                // than the view takes large, which nothing uses afterwards, so it is moved.
                Result<imaging::Image> thumbnail =
                    fromView ? scaledCopy(*view, result.sharpSizes.thumbnail)
                             : scaledTo(std::move(large), result.sharpSizes.thumbnail);
                if (!thumbnail)
                    return fail(thumbnail.error());
                if (Status made = encoded(*thumbnail, result.sharpThumbnail); !made)
                    return fail(made.error());
            }
        }

        // Here the view's bytes are copied instead of a second encode.
        if (result.sizes.thumbnail == result.sizes.view) {
            // The same picture encoded the same way gives the same bytes.
            result.thumbnail = result.view;
            return result;
        }
        // view is not needed after this scale, so it is moved in.
        Result<imaging::Image> thumbnail =
            scaledTo(std::move(view).value(), result.sizes.thumbnail);
        if (!thumbnail)
            return fail(thumbnail.error());
        if (Status made = encoded(*thumbnail, result.thumbnail); !made)
            return fail(made.error());
        return result;
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryForPicture);
    }
}

PictureReport writeViewAndThumbnail(const std::string& sourcePath, int picture,
                                    const GallerySettings& settings, BudgetTurn budget,
                                    imaging::ColourTransforms* transforms)
{
    PictureReport report;
    // A placeholder error, replaced by the result of makeViewAndThumbnail or by the memory
    // failure.
    Result<ViewAndThumbnail> made = fail("");
    files::FileFingerprint sourceFingerprint;
    // Taken before the source is read: a change while it is read moves its
    // change time past this stamp, so the next build reads it again.
    const std::optional<files::FileStamp> sourceStamp = files::settledFileStamp(sourcePath);
    // A bad_alloc while reading or making the pictures is stored in made, so a report is still
    // returned.
    try {
        files::InputFile source(sourcePath);
        // A source that cannot be opened returns at once with its reason, and no output file is
        // touched.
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
        // Reads at most kHeaderBytes, or the whole file when it is smaller. That is enough for
        // estimatePictureMemory to work from the header.
        if (const int error = source.readUpTo(
                bytes, static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeaderBytes))))
            return readFailed(error);
        std::optional<BudgetShare> share;
        // The share is scoped to the try block, so the reservation covers reading the whole file
        // and making every picture. Without a budget nothing is reserved.
        if (budget.budget)
            share.emplace(*budget.budget, budget.turn,
                          estimatePictureMemory(bytes, size, settings));
        // The second read brings bytes up to the file's full size as reported when it was opened.
        if (const int error = source.readUpTo(bytes, static_cast<std::size_t>(size)))
            return readFailed(error);
        // Hashes exactly the bytes the pictures were made from, not the file as it may stand after
        // reading.
        sourceFingerprint = {files::hashBytes(bytes), bytes.size()};
        made = makeViewAndThumbnail(bytes, settings, transforms);
    } catch (const std::bad_alloc&) {
        made = fail(Reason::NoMemoryForPicture);
    }
    // A source that failed to read or decode writes no file. Its reason comes from
    // makeViewAndThumbnail or from the memory failure.
    if (!made) {
        report.unreadable = made.error();
        return report;
    }
    report.unusableProfile = std::move(made->unusableProfile);
    const std::string viewPath =
        outputPath(settings.outputFolder, kPictureFolder, viewPictureName(picture));
    const std::string thumbnailPath =
        outputPath(settings.outputFolder, kPictureFolder, thumbnailName(picture));
    // Each failed write is listed, and the remaining files are still attempted.
    if (!writeBytes(viewPath, made->view))
        report.unwritten.push_back(viewPath);
    if (!writeBytes(thumbnailPath, made->thumbnail))
        report.unwritten.push_back(thumbnailPath);
    // The twin paths are built in both designs but written, and fingerprinted, only in the modern
    // one.
    const bool sharp = pageDesignOf(settings) == PageDesign::Modern;
    const std::string sharpViewPath =
        outputPath(settings.outputFolder, kPictureFolder, sharpViewPictureName(picture));
    const std::string sharpThumbnailPath =
        outputPath(settings.outputFolder, kPictureFolder, sharpThumbnailName(picture));
    if (sharp) {
        if (!writeBytes(sharpViewPath, made->sharpView))
            report.unwritten.push_back(sharpViewPath);
        if (!writeBytes(sharpThumbnailPath, made->sharpThumbnail))
            report.unwritten.push_back(sharpThumbnailPath);
    }
    // A fingerprint is kept only when every file of the picture was written; otherwise the report
    // carries none.
    if (report.unwritten.empty()) {
        // Output stamps are taken without following links, right after the writes, next to the
        // source stamp taken before reading.
        report.fingerprint =
            PictureFingerprint{sourceFingerprint,
                               pictureShape(settings),
                               {files::hashBytes(made->view), made->view.size()},
                               {files::hashBytes(made->thumbnail), made->thumbnail.size()},
                               sourceStamp,
                               files::fileStamp(viewPath, files::FollowLinks::No),
                               files::fileStamp(thumbnailPath, files::FollowLinks::No),
                               std::nullopt,
                               made->sizes};
        // In the modern design the twins' hashes, sizes and stamps join the fingerprint.
        if (sharp) {
            report.fingerprint->sharp =
                SharpTwins{{files::hashBytes(made->sharpView), made->sharpView.size()},
                           {files::hashBytes(made->sharpThumbnail), made->sharpThumbnail.size()},
                           files::fileStamp(sharpViewPath, files::FollowLinks::No),
                           files::fileStamp(sharpThumbnailPath, files::FollowLinks::No),
                           made->sharpSizes};
        }
    }
    return report;
}

} // namespace pf::gallery
