#include "gallery/ViewAndThumbnail.h"

#include "common/Reasons.h"
#include "gallery/OutputFile.h"
#include "gallery/OutputTree.h"
#include "gallery/PictureMemory.h"
#include "imaging/Decode.h"
#include "imaging/Scale.h"
#include "imaging/jpeg/JpegCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// An open source file, read in two steps: its start, then the rest.
class SourceFile {
public:
    explicit SourceFile(const std::string& path)
        // O_NONBLOCK: a FIFO named like a picture must not wait for a
        // writer; readStart refuses it (the flag means nothing to a regular
        // file).
        : m_descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)), m_openError(errno)
    {
        // A socket cannot be opened at all; readStart says what it is.
        struct stat status {};
        m_special = m_descriptor < 0 && ::stat(path.c_str(), &status) == 0 &&
                    !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
    }
    ~SourceFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Opens and reads the first bytes; the reason on failure.
    Status readStart()
    {
        if (m_special)
            return fail(Reason::SourceNotARegularFile);
        if (m_descriptor < 0)
            return fail(Reason::SourceUnreadable, systemErrorText(m_openError));
        struct stat status {};
        if (::fstat(m_descriptor, &status) != 0)
            return fail(Reason::SourceUnreadable, systemErrorText(errno));
        if (S_ISDIR(status.st_mode))
            return fail(Reason::SourceIsFolder);
        if (!S_ISREG(status.st_mode))
            return fail(Reason::SourceNotARegularFile);
        m_size = static_cast<std::uint64_t>(std::max<off_t>(status.st_size, 0));
        return readUpTo(std::min<std::uint64_t>(m_size, kHeaderBytes));
    }
    // Reads the rest of the file.
    Status readAll() { return readUpTo(m_size); }

    std::uint64_t size() const { return m_size; }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    Status readUpTo(std::uint64_t length)
    {
        const std::size_t wanted = static_cast<std::size_t>(length);
        std::size_t have = m_bytes.size();
        m_bytes.resize(std::max(have, wanted));
        while (have < wanted) {
            const ssize_t got = ::read(m_descriptor, m_bytes.data() + have, wanted - have);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return fail(Reason::SourceUnreadable, systemErrorText(errno));
            if (got == 0)
                break; // the file became shorter while it was read
            have += static_cast<std::size_t>(got);
        }
        m_bytes.resize(have);
        return {};
    }

    int m_descriptor = -1;
    int m_openError = 0; // errno of the open, right after it
    bool m_special = false;
    std::uint64_t m_size = 0;
    std::vector<std::uint8_t> m_bytes;
};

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

        // A picture that keeps its size is decoded whole; otherwise a JPEG
        // may come out smaller, but never smaller than the view picture.
        imaging::SizeHint hint;
        if (result.sizes.view != trueSize)
            hint = {result.sizes.view.width, result.sizes.view.height};
        imaging::DecodeNotes notes;
        Result<imaging::Image> decoded = imaging::decodeImage(source, hint, transforms, &notes);
        if (!decoded)
            return fail(decoded.error());
        result.unusableProfile = std::move(notes.unusableProfile);
        if (hint.none() &&
            (decoded->width() != trueSize.width || decoded->height() != trueSize.height)) {
            // The header and the pixels disagree (an icon's entries): the
            // picture as decoded decides.
            result.sizes =
                computePictureSizes({decoded->width(), decoded->height()}, settings.viewSize,
                                    settings.thumbSize, settings.keepSmallPictures);
        }

        Result<imaging::Image> view = scaledTo(std::move(decoded).value(), result.sizes.view);
        if (!view)
            return fail(view.error());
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
    try {
        SourceFile source(sourcePath);
        if (Status start = source.readStart(); !start) {
            report.unreadable = start.error();
            return report;
        }
        std::optional<BudgetShare> share;
        if (budget)
            share.emplace(*budget, picture,
                          estimatePictureMemory(source.bytes(), source.size(), settings));
        if (Status all = source.readAll(); !all) {
            report.unreadable = all.error();
            return report;
        }
        sourceFingerprint = {files::hashBytes(source.bytes()), source.bytes().size()};
        made = makeViewAndThumbnail(source.bytes(), settings, transforms);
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
                               {files::hashBytes(made->thumbnail), made->thumbnail.size()}};
    }
    return report;
}

} // namespace pf::gallery
