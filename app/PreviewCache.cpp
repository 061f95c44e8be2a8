#include "app/PreviewCache.h"

#include "files/FileStatus.h"
#include "files/InputFile.h"
#include "imaging/Decode.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace pf::app {

namespace {

// Prepared pictures kept: the one shown, the rows above and below it, and a
// few more for going back; each is two small pictures.
constexpr std::size_t kKeptPictures = 8;

int roundedSide(double value)
{
    return std::max(1, static_cast<int>(std::nearbyint(value)));
}

bool asks(PreviewParts parts, PreviewParts part)
{
    return (static_cast<unsigned>(parts) & static_cast<unsigned>(part)) != 0;
}

} // namespace

imaging::ImageSize previewSizeFor(imaging::ImageSize trueSize)
{
    return {roundedSide(double(kPreviewHeight) * trueSize.width / trueSize.height), kPreviewHeight};
}

imaging::ImageSize turnSourceSizeFor(imaging::ImageSize trueSize)
{
    return {kTurnedPreviewWidth,
            roundedSide(double(kTurnedPreviewWidth) * trueSize.height / trueSize.width)};
}

PreparedPicture preparePicture(const std::string& path, PreviewParts parts)
{
    PreparedPicture prepared;
    // A file without a readable header has nothing more to give.
    prepared.parts = PreviewParts::Both;
    Result<std::vector<std::uint8_t>> bytes = files::readWholeFile(path);
    if (!bytes)
        return prepared;
    const Result<imaging::ImageSize> size = imaging::probeImageSize(*bytes);
    if (!size)
        return prepared;
    prepared.size = *size;
    prepared.parts = parts;

    const imaging::ImageSize previewSize = previewSizeFor(*size);
    prepared.tooWide =
        previewSize.width > kPreviewMaxWidth || previewSize.height > kPreviewMaxHeight;
    const bool wantPreview = asks(parts, PreviewParts::Preview) && !prepared.tooWide;
    // Once the pixels are decoded, the turn source costs one more small
    // scale, so a preview always brings it along.
    const bool wantTurnSource = asks(parts, PreviewParts::TurnSource) || wantPreview;
    if (wantTurnSource)
        prepared.parts = PreviewParts::Both;
    if (!wantPreview && !wantTurnSource)
        return prepared; // the size check needed only the header

    // One decode for every part, just large enough: a JPEG at a reduced
    // scale, a PNG or bitmap scaled row by row as it decodes, so a picture
    // of the largest size never takes more than a few rows of memory here
    // either.
    const imaging::ImageSize turnSize = turnSourceSizeFor(*size);
    std::vector<imaging::ImageSize> sizes{turnSize};
    if (wantPreview)
        sizes.push_back(previewSize);
    Result<std::vector<imaging::Image>> decoded = imaging::decodeScaled(*bytes, sizes);
    if (!decoded)
        return prepared;
    prepared.turnSource = std::move((*decoded)[0]);
    if (wantPreview)
        prepared.preview = std::move((*decoded)[1]);
    prepared.decoded = true;
    return prepared;
}

PreviewCache::~PreviewCache()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_waiting.clear();
    }
    m_changed.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

PreviewCache::FileStamp PreviewCache::stampOf(const std::string& path)
{
    const std::optional<files::FileStatus> status = files::fileStatus(path);
    if (!status)
        return {};
    return {static_cast<std::int64_t>(status->size), status->modified};
}

bool PreviewCache::covers(const PreparedPicture& picture, PreviewParts parts)
{
    return (static_cast<unsigned>(picture.parts) & static_cast<unsigned>(parts)) ==
           static_cast<unsigned>(parts);
}

std::shared_ptr<const PreparedPicture>
PreviewCache::findLocked(const std::string& path, const FileStamp& stamp, PreviewParts parts)
{
    for (const Entry& entry : m_entries)
        if (entry.path == path && entry.stamp == stamp && covers(*entry.picture, parts))
            return entry.picture;
    return nullptr;
}

void PreviewCache::storeLocked(Entry entry)
{
    std::erase_if(m_entries, [&](const Entry& old) { return old.path == entry.path; });
    m_entries.push_back(std::move(entry));
    while (m_entries.size() > kKeptPictures)
        m_entries.pop_front();
}

std::shared_ptr<const PreparedPicture> PreviewCache::take(const std::string& path,
                                                          PreviewParts parts)
{
    // The stamp is taken before the file is read, so a file that changes
    // meanwhile is read again next time rather than shown stale.
    const FileStamp stamp = stampOf(path);
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_inWork != path; });
        if (auto found = findLocked(path, stamp, parts))
            return found;
    }
    auto prepared = std::make_shared<const PreparedPicture>(preparePicture(path, parts));
    std::lock_guard lock(m_mutex);
    storeLocked({path, stamp, prepared});
    return prepared;
}

void PreviewCache::prepareAhead(std::vector<std::string> paths)
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting.assign(std::make_move_iterator(paths.begin()),
                         std::make_move_iterator(paths.end()));
        if (!m_worker.joinable())
            m_worker = std::thread([this] { work(); });
    }
    m_changed.notify_all();
}

void PreviewCache::forget(const std::string& path)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_inWork != path; });
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.path == path; });
}

void PreviewCache::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping)
            return;
        std::string path = std::move(m_waiting.front());
        m_waiting.pop_front();
        lock.unlock();
        const FileStamp stamp = stampOf(path);
        lock.lock();
        if (findLocked(path, stamp, PreviewParts::Both))
            continue;
        m_inWork = path;
        lock.unlock();
        auto prepared =
            std::make_shared<const PreparedPicture>(preparePicture(path, PreviewParts::Both));
        lock.lock();
        storeLocked({path, stamp, std::move(prepared)});
        m_inWork.clear();
        m_changed.notify_all();
    }
}

} // namespace pf::app
