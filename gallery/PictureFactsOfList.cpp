/*
 * Reads each listed picture's title and date taken in parallel runs, and saves or reuses them
 * through the build record. recordedFacts turns an earlier record into a map from source stamp to
 * facts. readListedFacts looks each file's current stamp up in that map and reads only the files
 * it misses, parsing metadata from the file's start and falling back to the modification time for
 * the date. storeFacts writes the two fields that recordedFacts later reads back.
 */
#include "gallery/PictureFactsOfList.h"

#include "files/FileStatus.h"
#include "files/InputFile.h"
#include "gallery/OrderedWork.h"
#include "gallery/PictureOrder.h"
#include "imaging/ImageFormat.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace pf::gallery {

namespace {

// The facts of the earlier record, by the source stamp they were read with.
std::unordered_map<std::string, ListedFacts> recordedFacts(const BuildRecord* earlier)
{
    std::unordered_map<std::string, ListedFacts> known;
    if (!earlier)
        return known;
    for (const PictureRecord& picture : earlier->pictures) {
        const std::optional<std::string> stamp = picture.field("source-stamp");
        const std::optional<std::string> title = picture.field("title");
        const std::optional<std::string> taken = picture.field("taken");
        // Pictures lacking any of the three fields are skipped. A taken value must parse as a
        // whole integer ("12x" is dropped), and a repeated stamp keeps its first facts.
        if (!stamp || !title || !taken)
            continue;
        ListedFacts facts;
        facts.facts.title = *title;
        const auto [end, error] =
            std::from_chars(taken->data(), taken->data() + taken->size(), facts.taken);
        if (error == std::errc() && end == taken->data() + taken->size())
            known.emplace(*stamp, std::move(facts));
    }
    return known;
}

} // namespace

void storeFacts(PictureRecord& record, const ListedFacts& facts)
{
    record.setField("title", facts.facts.title);
    record.setField("taken", std::to_string(facts.taken));
}

std::vector<ListedFacts> readListedFacts(const PictureList& pictures, int jobs,
                                         const std::function<void()>& keepAlive,
                                         const BuildRecord* earlier)
{
    const std::unordered_map<std::string, ListedFacts> known = recordedFacts(earlier);
    std::vector<ListedFacts> listed(pictures.size());
    const auto readOne = [&](std::size_t row) {
        const std::string path = entryPath(pictures, row);
        ListedFacts& entry = listed[row];
        if (!known.empty()) {
            if (const std::optional<files::FileStamp> stamp = files::fileStamp(path)) {
                if (const auto found = known.find(files::fileStampToText(*stamp));
                    found != known.end()) {
                    // A recorded hit brings only the title and the taken seconds; the other facts
                    // stay at their defaults.
                    entry = found->second;
                    return;
                }
            }
        }
        files::InputFile file(path);
        if (!file.isOpen())
            return;
        std::vector<std::uint8_t> start;
        const auto size =
            static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), kFactsBytes));
        // Facts are parsed only when readUpTo returns 0. For HEIF the whole file is then read, and
        // if that second read does not return 0 the facts stay at their defaults.
        if (file.readUpTo(start, size) == 0) {
            // A HEIF file's metadata items may lie anywhere in it.
            const Result<imaging::ImageFormat> format = imaging::sniffImageFormat(start);
            const bool heif = format && *format == imaging::ImageFormat::Heif;
            if (!heif || file.readUpTo(start, static_cast<std::size_t>(file.size())) == 0)
                entry.facts = imaging::readPictureFacts(start);
        }
        if (const std::optional<std::int64_t> taken =
                exifSeconds(entry.facts.dateTaken, entry.facts.dateOffset)) {
            entry.taken = *taken;
        } else if (const std::optional<files::FileStatus> status = files::fileStatus(path)) {
            // The status time divided by 1,000,000,000 gives whole seconds. A file with no status
            // keeps taken at 0.
            entry.taken = status->modified / 1'000'000'000;
        }
    };
    // Handed out in runs: a picture whose facts the record knows costs one
    // status call, less than waking a thread for it.
    constexpr std::size_t kRun = 64;
    OrderedWork work;
    // Pieces cover 64 rows each, rounded up: 130 pictures give 3 pieces, covering rows 0–63,
    // 64–127 and 128–129. Each row is written by one piece only, and the map of known facts is
    // only read.
    work.count = static_cast<int>((pictures.size() + kRun - 1) / kRun);
    work.jobs = jobs;
    work.run = [&](int piece) {
        const std::size_t end =
            std::min(pictures.size(), (static_cast<std::size_t>(piece) + 1) * kRun);
        for (std::size_t row = static_cast<std::size_t>(piece) * kRun; row < end; ++row)
            readOne(row);
    };
    work.keepAlive = keepAlive;
    (void)runInOrder(work);
    return listed;
}

} // namespace pf::gallery
