#include "gallery/RawCopies.h"

#include "files/ContentHash.h"
#include "files/DirectoryListing.h"
#include "files/FileOperations.h"
#include "files/FileStatus.h"
#include "files/InputFile.h"
#include "files/ReplaceFile.h"
#include "gallery/BuildRecord.h"
#include "gallery/OutputTree.h"
#include "gallery/PictureSources.h"
#include "imaging/LocationRemoval.h"
#include "imaging/LocationScan.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace pf::gallery {

namespace {

// "<stem>-<n><extension>"; a leading dot (".hidden") is part of the stem.
std::string numberedName(std::string_view name, int number)
{
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        dot = name.size();
    std::string result(name.substr(0, dot));
    result += '-';
    result += std::to_string(number);
    result += name.substr(dot);
    return result;
}

bool isFolder(const std::string& path)
{
    return files::fileSizeByName(path) == -2;
}

} // namespace

std::vector<std::string> rawCopyNames(const PictureList& list)
{
    std::vector<std::string> names(list.size());
    if (list.sourceMode == SourceMode::Folder) {
        for (std::size_t row = 0; row < list.size(); ++row)
            names[row] = entryFileName(list, row);
        return names;
    }

    // First pass: every path keeps its own file name unless an earlier,
    // different path took it. Second pass: the others get numbered names
    // that collide with nothing taken in either pass.
    std::unordered_map<std::string_view, std::string_view> ownerOfName; // name -> path
    std::unordered_map<std::string_view, std::size_t> firstRowOfPath;
    std::vector<std::size_t> renamed;
    for (std::size_t row = 0; row < list.size(); ++row) {
        const std::string_view path = list.rows[row].name;
        const auto [first, isNewPath] = firstRowOfPath.try_emplace(path, row);
        if (!isNewPath)
            continue; // takes its first row's name at the end
        const std::string_view name = entryFileName(list, row);
        const auto [owner, isNewName] = ownerOfName.try_emplace(name, path);
        if (isNewName)
            names[row] = name;
        else
            renamed.push_back(row);
    }
    std::unordered_set<std::string> taken;
    for (const auto& [name, path] : ownerOfName)
        taken.emplace(name);
    for (const std::size_t row : renamed) {
        const std::string_view name = entryFileName(list, row);
        int number = 2;
        std::string candidate = numberedName(name, number);
        while (taken.contains(candidate))
            candidate = numberedName(name, ++number);
        taken.insert(candidate);
        names[row] = std::move(candidate);
    }
    // Later rows of a renamed path take the name their first row got.
    for (std::size_t row = 0; row < list.size(); ++row)
        names[row] = names[firstRowOfPath.at(list.rows[row].name)];
    return names;
}

std::vector<RawCopy> rawCopies(const PictureList& list, const std::vector<std::string>& rawNames)
{
    std::vector<RawCopy> copies;
    if (list.sourceMode == SourceMode::Folder) {
        for (const std::string_view pattern : kPicturePatterns) {
            for (const files::DirectoryEntry& entry :
                 files::listDirectory(list.sourceFolder, pattern)) {
                if (!entry.isDirectory)
                    copies.push_back({list.sourceFolder + entry.name, entry.name});
            }
        }
        return copies;
    }
    std::unordered_set<std::string_view> named;
    for (std::size_t row = 0; row < list.size() && row < rawNames.size(); ++row) {
        if (named.insert(rawNames[row]).second)
            copies.push_back({entryPath(list, row), rawNames[row]});
    }
    return copies;
}

namespace {

// Copies source to target without its position (see copyRawData), then
// reads the copy back: only a copy in which the broad check finds no
// position stays, whatever happened between the check of the source and the
// write (a source changed meanwhile, a removal that missed a place). Fails
// with no reason when the file cannot be copied, with the reason when its
// position cannot be removed or the copy still holds one; removed tells
// whether a position went.
Status copyWithoutLocation(const std::string& source, const std::string& target, bool& removed)
{
    removed = false;
    Result<std::vector<std::uint8_t>> bytes = files::readWholeFile(source);
    if (!bytes)
        return fail("");
    Result<std::optional<std::vector<std::uint8_t>>> cleaned = imaging::withoutLocation(*bytes);
    if (!cleaned)
        return fail(cleaned.error());
    if (!*cleaned) {
        if (!files::copyFileByRename(source, target))
            return fail("");
    } else {
        if (!files::replaceFileByRename(target, **cleaned))
            return fail("");
        // Like a plain copy, it keeps the source's time.
        std::error_code ignored;
        std::filesystem::last_write_time(target, std::filesystem::last_write_time(source, ignored),
                                         ignored);
    }
    const Result<std::vector<std::uint8_t>> written =
        files::readWholeFile(target, {.followLinks = false});
    const Result<std::optional<std::string>> left =
        written ? imaging::findLocation(*written)
                : Result<std::optional<std::string>>(fail(written.error()));
    if (left && !*left) {
        removed = cleaned->has_value();
        return {};
    }
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    return fail(left ? "Die Kopie enthält noch Ortsangaben (" + **left + ")"
                     : "Die Kopie ließ sich nicht prüfen (" + left.error() + ")");
}

} // namespace

std::vector<std::string> copyRawData(const GallerySettings& settings, const PictureList& list,
                                     const std::vector<std::string>& rawNames,
                                     int* locationsRemoved)
{
    std::vector<std::string> failed;
    const std::string target = outputSubfolder(settings.outputFolder, kRawFolder);
    if (!files::makeDirectory(target) && !isFolder(target)) {
        failed.push_back(target);
        return failed;
    }
    // The build's record learns what each copy holds, so that a later build
    // knows a copy the user replaced by their own file and leaves it.
    std::optional<BuildRecord> record = readBuildRecord(settings.outputFolder);
    bool copied = false;
    for (const RawCopy& copy : rawCopies(list, rawNames)) {
        if (record && copyIsCurrent(*record, settings, copy))
            continue;
        copied = true;
        const std::string targetPath = outputPath(settings.outputFolder, kRawFolder, copy.name);
        // Taken before the copy: a source that changes while it is copied
        // shows another stamp next time and is copied again then.
        const std::optional<files::FileStamp> sourceStamp = files::settledFileStamp(copy.source);
        if (settings.keepLocation) {
            if (!files::copyFileByRename(copy.source, targetPath)) {
                failed.push_back(targetPath);
                continue;
            }
        } else {
            bool removed = false;
            if (Status made = copyWithoutLocation(copy.source, targetPath, removed); !made) {
                failed.push_back(made.error().empty() ? targetPath
                                                      : targetPath + " (" + made.error() + ")");
                continue;
            }
            if (removed && locationsRemoved)
                ++*locationsRemoved;
        }
        const std::string relative = std::string(kRawFolder) + '/' + copy.name;
        const Result<files::FileFingerprint> content = files::fingerprintFile(targetPath);
        if (!record || !content)
            continue;
        record->setFileContent(relative, *content);
        const std::optional<files::FileStamp> copyStamp =
            files::fileStamp(targetPath, files::FollowLinks::No);
        if (sourceStamp && copyStamp)
            record->setCopyStamps(relative, {*sourceStamp, *copyStamp, settings.keepLocation});
    }
    if (record && copied && !writeBuildRecord(settings.outputFolder, *record))
        failed.push_back(buildRecordPath(settings.outputFolder));
    return failed;
}

bool copyIsCurrent(const BuildRecord& record, const GallerySettings& settings, const RawCopy& copy)
{
    const std::string relative = std::string(kRawFolder) + '/' + copy.name;
    const CopyStamps* stamps = record.copyStamps(relative);
    if (!stamps || !record.fileContent(relative) || stamps->locationKept != settings.keepLocation)
        return false;
    return files::fileStamp(copy.source) == stamps->source &&
           files::fileStamp(outputPath(settings.outputFolder, kRawFolder, copy.name),
                            files::FollowLinks::No) == stamps->copy;
}

} // namespace pf::gallery
