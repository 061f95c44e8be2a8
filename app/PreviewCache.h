#pragma once
// The pictures the preview shows, prepared ahead: after a row is previewed,
// a worker thread prepares the rows above and below it, so that clicking
// through a list of large photos shows each at once instead of decoding it
// after the click. A prepared picture is used only while its file keeps the
// size and modification time it had when it was read.

#include "imaging/Image.h"
#include "imaging/ImageSize.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pf::app {

// The preview of a picture at height 150 (the width following its aspect
// ratio), and the copy at width 130 that "Drehen" turns.
inline constexpr int kPreviewHeight = 150;
inline constexpr int kTurnedPreviewWidth = 130;
// Wider than this at height 150, a picture does not fit the preview area.
inline constexpr int kPreviewMaxWidth = 235;
inline constexpr int kPreviewMaxHeight = 200;

enum class PreviewParts : unsigned { Preview = 1, TurnSource = 2, Both = 3 };

struct PreparedPicture {
    // The true size from the file's header; nothing when the file cannot be
    // read or holds no picture in a known format.
    std::optional<imaging::ImageSize> size;
    bool tooWide = false;      // the preview would be wider than kPreviewMaxWidth
    bool decoded = false;      // the pixels were decoded and scaled
    imaging::Image preview;    // height 150; empty when too wide, unreadable or not made
    imaging::Image turnSource; // width 130; empty when unreadable or not made
    PreviewParts parts = PreviewParts::Both; // what was made (or cannot be made)
};

// The size a picture of the given true size takes in the preview (height
// 150) and before "Drehen" turns it (width 130): the other side rounded to
// the nearest whole pixel, a half to the even neighbour, and at least 1.
imaging::ImageSize previewSizeFor(imaging::ImageSize trueSize);
imaging::ImageSize turnSourceSizeFor(imaging::ImageSize trueSize);

// Reads the file once, takes its true size from the header and decodes it
// straight to the parts asked for (a JPEG at a reduced DCT scale first; a
// PNG or bitmap scaled row by row, never held whole).
// A picture too wide for the preview is decoded only when a turn source is
// asked for; a preview always brings its turn source along. Pure: safe on
// any thread.
PreparedPicture preparePicture(const std::string& path, PreviewParts parts);

class PreviewCache {
public:
    PreviewCache() = default;
    // Waits for the picture in work, if any, and ends the worker.
    ~PreviewCache();
    PreviewCache(const PreviewCache&) = delete;
    PreviewCache& operator=(const PreviewCache&) = delete;

    // The prepared picture of path with at least the parts asked for, if one
    // is ready and the file is unchanged; prepared here and now otherwise
    // (waiting for the worker first when it is preparing this very file).
    std::shared_ptr<const PreparedPicture> take(const std::string& path, PreviewParts parts);

    // Prepares these files in the background, in this order, in place of
    // whatever was still waiting to be prepared.
    void prepareAhead(std::vector<std::string> paths);

    // Forgets what was prepared for path (its file was just written).
    void forget(const std::string& path);

private:
    // Size and modification time: a file that changed has another stamp.
    struct FileStamp {
        std::int64_t size = -1;
        std::int64_t modified = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    struct Entry {
        std::string path;
        FileStamp stamp;
        std::shared_ptr<const PreparedPicture> picture;
    };

    static FileStamp stampOf(const std::string& path);
    static bool covers(const PreparedPicture& picture, PreviewParts parts);
    // With m_mutex held.
    std::shared_ptr<const PreparedPicture> findLocked(const std::string& path,
                                                      const FileStamp& stamp, PreviewParts parts);
    void storeLocked(Entry entry);
    void work();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Entry> m_entries; // the most recent last
    std::deque<std::string> m_waiting;
    std::string m_inWork;
    bool m_stopping = false;
    std::thread m_worker; // started with the first prepareAhead
};

} // namespace pf::app
