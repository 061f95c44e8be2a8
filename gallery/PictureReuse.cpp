#include "gallery/PictureReuse.h"

#include "files/ScratchName.h"
#include "gallery/OrderedWork.h"
#include "gallery/OutputTree.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>
#include <utility>

namespace pf::gallery {

namespace {

using SourceKey = std::pair<files::ContentHash, std::uint64_t>;

// A stamp as a key: which file, and its size and times.
using StampKey =
    std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::int64_t, std::int64_t>;

StampKey stampKey(const files::FileStamp& stamp)
{
    return {stamp.identity.device, stamp.identity.inode, stamp.size, stamp.modified, stamp.changed};
}

// The fingerprint of the file at path as it is now, and the stamp to record
// with it: known(stamp) gives the content recorded with this very stamp, or
// nullptr; with it the file is not read, else it is read and hashed.
// A recorded stamp was settled when taken (files/FileStatus.h), so a file
// that still shows it has not changed since. A file that is read gets the
// stamp it had before the reading, if that is settled, so a change while
// it is read is seen next time.
struct StampedFingerprint {
    std::optional<files::FileFingerprint> fingerprint;
    std::optional<files::FileStamp> stamp;
};
template <typename Known>
StampedFingerprint fingerprintNow(const std::string& path, files::FollowLinks links,
                                  const Known& known)
{
    StampedFingerprint now;
    const std::optional<files::FileStamp> stamp = files::fileStamp(path, links);
    if (!stamp)
        return now; // not a regular file (or nothing there): nothing to read
    if (const files::FileFingerprint* recorded = known(*stamp)) {
        now.fingerprint = *recorded;
        now.stamp = stamp;
        return now;
    }
    now.stamp = files::settledStamp(path, *stamp);
    if (Result<files::FileFingerprint> read = files::fingerprintFile(path))
        now.fingerprint = *read;
    return now;
}

std::string pictureFile(std::string_view name)
{
    return std::string(kPictureFolder) + '/' + std::string(name);
}

// Runs one piece of work per number on `jobs` threads, handed out in runs
// of numbers: a piece here is small (hashing one file or two), and handing
// each out alone costs more in waking threads than the work itself.
void inParallel(int count, int jobs, const std::function<void(int)>& run,
                const std::function<void()>& keepAlive)
{
    constexpr int kRun = 64;
    OrderedWork work;
    work.count = (count + kRun - 1) / kRun;
    work.jobs = jobs;
    work.run = [&](int piece) {
        const int end = std::min(count, (piece + 1) * kRun);
        for (int number = piece * kRun; number < end; ++number)
            run(number);
    };
    work.keepAlive = keepAlive;
    (void)runInOrder(work);
}

// The names of a picture's files: the view picture and the thumbnail, and
// their 2x twins when it has them.
std::vector<std::string> pictureNames(int picture, bool sharp)
{
    std::vector<std::string> names{viewPictureName(picture), thumbnailName(picture)};
    if (sharp) {
        names.push_back(sharpViewPictureName(picture));
        names.push_back(sharpThumbnailName(picture));
    }
    return names;
}

} // namespace

std::vector<std::string> PictureReuse::takenFiles() const
{
    std::vector<std::string> files;
    for (std::size_t row = 0; row < earlier.size(); ++row) {
        if (earlier[row] < 0)
            continue;
        const bool sharp = fingerprints[row] && fingerprints[row]->sharp;
        for (const std::string& name : pictureNames(earlier[row], sharp))
            files.push_back(pictureFile(name));
    }
    return files;
}

std::vector<int> PictureReuse::toMake() const
{
    std::vector<int> pictures;
    for (std::size_t i = 0; i < earlier.size(); ++i)
        if (earlier[i] < 0)
            pictures.push_back(static_cast<int>(i));
    return pictures;
}

PictureReuse planPictureReuse(const GallerySettings& settings, const PictureList& pictures,
                              const BuildRecord& earlier, int jobs,
                              const std::function<void()>& keepAlive)
{
    const int count = static_cast<int>(pictures.size());
    PictureReuse reuse;
    reuse.earlier.assign(pictures.size(), -1);
    reuse.fingerprints.resize(pictures.size());

    // The earlier pictures made with the same settings whose files the
    // earlier build wrote, by their source.
    const files::ContentHash shape = pictureShape(settings);
    const bool sharp = pageDesignOf(settings) == PageDesign::Modern;
    std::map<int, PictureFingerprint> candidates;
    for (const PictureRecord& record : earlier.pictures) {
        const std::optional<PictureFingerprint> fingerprint = loadFingerprint(record);
        if (!fingerprint || fingerprint->shape != shape || record.index < 0 ||
            fingerprint->sharp.has_value() != sharp)
            continue;
        const std::vector<std::string> names = pictureNames(record.index, sharp);
        if (std::all_of(names.begin(), names.end(), [&](const std::string& name) {
                return earlier.hasFile(pictureFile(name));
            }))
            candidates.emplace(record.index, *fingerprint);
    }
    if (candidates.empty())
        return reuse; // nothing to compare with: no source needs reading

    // A source whose stamp the earlier build recorded is not read again.
    std::map<StampKey, files::FileFingerprint> knownSources;
    for (const auto& [index, fingerprint] : candidates)
        if (fingerprint.sourceStamp)
            knownSources.emplace(stampKey(*fingerprint.sourceStamp), fingerprint.source);
    std::vector<std::optional<files::FileFingerprint>> sources(pictures.size());
    std::vector<std::optional<files::FileStamp>> sourceStamps(pictures.size());
    inParallel(
        count, jobs,
        [&](int picture) {
            const auto row = static_cast<std::size_t>(picture);
            const auto known = [&](const files::FileStamp& stamp) -> const files::FileFingerprint* {
                const auto found = knownSources.find(stampKey(stamp));
                return found == knownSources.end() ? nullptr : &found->second;
            };
            StampedFingerprint now =
                fingerprintNow(entryPath(pictures, row), files::FollowLinks::Yes, known);
            sources[row] = now.fingerprint;
            sourceStamps[row] = now.stamp;
        },
        keepAlive);

    // Only earlier pictures whose source is in the new list are worth
    // checking on disk.
    std::map<SourceKey, int> wanted;
    for (const auto& source : sources)
        if (source)
            ++wanted[{source->hash, source->size}];
    // The candidates themselves are checked (and take the stamps seen):
    // at a hundred thousand pictures a copy of them would cost tens of
    // megabytes.
    std::vector<std::pair<int, PictureFingerprint*>> checks;
    for (auto& [index, fingerprint] : candidates)
        if (wanted.contains({fingerprint.source.hash, fingerprint.source.size}))
            checks.emplace_back(index, &fingerprint);
    std::vector<char> intact(checks.size(), 0);
    inParallel(
        static_cast<int>(checks.size()), jobs,
        [&](int check) {
            const int index = checks[static_cast<std::size_t>(check)].first;
            PictureFingerprint& fingerprint = *checks[static_cast<std::size_t>(check)].second;
            const std::string folder = outputSubfolder(settings.outputFolder, kPictureFolder) + '/';
            // Only the build's own regular files, not followed through a link:
            // a link put in their place would carry whatever it points to into
            // the gallery. One whose stamp is as recorded is not read.
            const auto own = [&](const std::string& name, const files::FileFingerprint& expected,
                                 std::optional<files::FileStamp>& stamp) {
                const auto known = [&](const files::FileStamp& current) {
                    return stamp && *stamp == current ? &expected : nullptr;
                };
                StampedFingerprint now =
                    fingerprintNow(folder + name, files::FollowLinks::No, known);
                stamp = now.stamp;
                return now.fingerprint && *now.fingerprint == expected;
            };
            intact[static_cast<std::size_t>(check)] =
                own(viewPictureName(index), fingerprint.view, fingerprint.viewStamp) &&
                own(thumbnailName(index), fingerprint.thumbnail, fingerprint.thumbnailStamp) &&
                (!fingerprint.sharp || (own(sharpViewPictureName(index), fingerprint.sharp->view,
                                            fingerprint.sharp->viewStamp) &&
                                        own(sharpThumbnailName(index), fingerprint.sharp->thumbnail,
                                            fingerprint.sharp->thumbnailStamp)));
        },
        keepAlive);

    // by source: earlier pictures with intact files, and their fingerprints
    // with the stamps their files have now
    std::multimap<SourceKey, int> available;
    std::map<int, const PictureFingerprint*> checked;
    for (std::size_t check = 0; check < checks.size(); ++check) {
        if (intact[check]) {
            const PictureFingerprint& fingerprint = *checks[check].second;
            available.emplace(SourceKey{fingerprint.source.hash, fingerprint.source.size},
                              checks[check].first);
            checked.emplace(checks[check].first, &fingerprint);
        }
    }
    const auto take = [&](int picture, auto found) {
        const auto row = static_cast<std::size_t>(picture);
        reuse.earlier[row] = found->second;
        PictureFingerprint taken = *checked.at(found->second);
        taken.sourceStamp = sourceStamps[row];
        reuse.fingerprints[row] = std::move(taken);
        available.erase(found);
    };
    // First the pictures that kept their number, then the others in order.
    for (int pass = 0; pass < 2; ++pass) {
        for (int picture = 0; picture < count; ++picture) {
            const auto& source = sources[static_cast<std::size_t>(picture)];
            if (!source || reuse.earlier[static_cast<std::size_t>(picture)] >= 0)
                continue;
            auto [first, last] = available.equal_range({source->hash, source->size});
            for (auto it = first; it != last; ++it) {
                if (pass == 1 || it->second == picture) {
                    take(picture, it);
                    break;
                }
            }
        }
    }
    return reuse;
}

void moveTakenPictures(const std::string& outputFolder, PictureReuse& reuse)
{
    const std::string folder = outputSubfolder(outputFolder, kPictureFolder) + '/';
    const auto names = [&](int picture, int row) {
        const auto& fingerprint = reuse.fingerprints[static_cast<std::size_t>(row)];
        return pictureNames(picture, fingerprint && fingerprint->sharp);
    };
    // A scratch name (files/ScratchName.h), so that what a killed build
    // leaves parked here is known for its own by the next one.
    const auto temporary = [&](const std::string& name) {
        constexpr std::string_view kParked = "moving";
        static_assert(kParked.size() == files::kScratchRandomCharacters);
        return folder + files::scratchStem(name) + std::string(kParked);
    };
    const auto makeInstead = [&](int picture) {
        reuse.earlier[static_cast<std::size_t>(picture)] = -1;
        reuse.fingerprints[static_cast<std::size_t>(picture)].reset();
    };
    std::vector<int> moving;
    for (std::size_t i = 0; i < reuse.earlier.size(); ++i)
        if (reuse.earlier[i] >= 0 && reuse.earlier[i] != static_cast<int>(i))
            moving.push_back(static_cast<int>(i));

    // Out of the way first, under names that belong to the new number...
    std::vector<int> parked;
    for (const int picture : moving) {
        const auto from = names(reuse.earlier[static_cast<std::size_t>(picture)], picture);
        const auto to = names(picture, picture);
        bool moved = true;
        for (std::size_t file = 0; file < from.size(); ++file)
            moved = moved &&
                    std::rename((folder + from[file]).c_str(), temporary(to[file]).c_str()) == 0;
        if (moved)
            parked.push_back(picture);
        else
            makeInstead(picture);
    }
    // ...then into place, replacing what the earlier build left there.
    for (const int picture : parked) {
        const auto to = names(picture, picture);
        bool placed = true;
        for (const std::string& name : to)
            placed = placed && std::rename(temporary(name).c_str(), (folder + name).c_str()) == 0;
        if (!placed) {
            makeInstead(picture);
            continue;
        }
        // A rename moves a file's change time: the stamps are taken anew.
        if (auto& fingerprint = reuse.fingerprints[static_cast<std::size_t>(picture)]) {
            fingerprint->viewStamp = files::fileStamp(folder + to[0], files::FollowLinks::No);
            fingerprint->thumbnailStamp = files::fileStamp(folder + to[1], files::FollowLinks::No);
            if (fingerprint->sharp) {
                fingerprint->sharp->viewStamp =
                    files::fileStamp(folder + to[2], files::FollowLinks::No);
                fingerprint->sharp->thumbnailStamp =
                    files::fileStamp(folder + to[3], files::FollowLinks::No);
            }
        }
    }
    // Whatever is left over (a failed move) is not a gallery file.
    for (const int picture : moving) {
        for (const std::string& name : pictureNames(picture, true)) {
            std::error_code ignored;
            std::filesystem::remove(temporary(name), ignored);
        }
    }
}

} // namespace pf::gallery
