#include "gallery/OutputFolder.h"

#include "files/ContentHash.h"
#include "files/DirectoryListing.h"
#include "files/FileOperations.h"
#include "files/FileStatus.h"
#include "files/ScratchName.h"
#include "gallery/OutputTree.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace pf::gallery {

namespace {

constexpr std::string_view kEarlierOutputNames[] = {kPageFolder, kPictureFolder, kRawFolder};

// The path with links and "." / ".." resolved as far as it exists, without
// a trailing "/", so that "/a/roh/" and "/a/roh" compare equal.
std::string resolved(const fs::path& path)
{
    std::error_code error;
    fs::path result = fs::weakly_canonical(path, error);
    std::string text = (error ? path : result).lexically_normal().native();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool isFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// A folder itself, not a link to one.
bool isEnterableFolder(const std::string& folder)
{
    std::error_code error;
    return fs::is_directory(fs::symlink_status(folder, error));
}

// A scratch file (files/ScratchName.h) is the leftover of a build killed
// while it wrote: the folder lock keeps every other build out, so none is
// being written now, and no record can name one beforehand.
// relative is folder/name, which the caller has at hand.
bool isOwn(const BuildRecord* record, std::string_view folder, const std::string& name,
           std::string_view relative)
{
    if (files::isScratchName(name))
        return true;
    return record ? record->hasFile(relative) : isGalleryFileName(folder, name);
}

// Whether an own file still holds what the build wrote, where the record
// knows that (the copies in "roh"): one the user replaced is theirs now.
// The size tells most replacements without reading the file.
bool holdsWhatWasWritten(const BuildRecord* record, std::string_view folder,
                         const std::string& name, const std::string& path)
{
    const files::FileFingerprint* written =
        record ? record->fileContent(std::string(folder) + '/' + name) : nullptr;
    if (!written)
        return true;
    std::error_code error;
    if (fs::file_size(path, error) != written->size || error)
        return false;
    const Result<files::FileFingerprint> now = files::fingerprintFile(path);
    return now && *now == *written;
}

} // namespace

bool hasEarlierOutput(const std::string& outputFolder)
{
    for (const files::DirectoryEntry& entry : files::listDirectory(outputFolder, "*.*")) {
        for (const std::string_view name : kEarlierOutputNames) {
            if (entry.name == name)
                return true;
        }
    }
    return false;
}

std::vector<std::string_view> touchedFolders(RawFolder raw)
{
    std::vector<std::string_view> folders{kPageFolder, kPictureFolder};
    if (raw == RawFolder::Replaced)
        folders.push_back(kRawFolder);
    return folders;
}

std::optional<std::string> linkedOutputFolder(const std::string& outputFolder, RawFolder raw)
{
    for (const std::string_view name : touchedFolders(raw)) {
        const std::string folder = outputSubfolder(outputFolder, name);
        std::error_code error;
        if (fs::is_symlink(fs::symlink_status(folder, error)))
            return folder;
    }
    return std::nullopt;
}

std::optional<std::string> sourceFolderInsideOutput(const std::string& outputFolder,
                                                    const PictureList& pictures, RawFolder raw)
{
    std::vector<std::string> sourceFolders;
    if (pictures.sourceMode == SourceMode::Folder) {
        sourceFolders.push_back(resolved(pictures.sourceFolder));
    } else {
        for (std::size_t row = 0; row < pictures.size(); ++row)
            sourceFolders.push_back(resolved(fs::path(entryPath(pictures, row)).parent_path()));
    }
    for (const std::string_view name : touchedFolders(raw)) {
        const std::string emptied = resolved(outputSubfolder(outputFolder, name));
        for (const std::string& source : sourceFolders) {
            if (source == emptied)
                return outputSubfolder(outputFolder, name);
        }
    }
    return std::nullopt;
}

std::vector<std::string> earlierOwnFiles(const std::string& outputFolder, const BuildRecord* record,
                                         RawFolder raw)
{
    std::vector<std::string> own;
    for (const std::string_view name : touchedFolders(raw)) {
        const std::string folder = outputSubfolder(outputFolder, name);
        if (!isEnterableFolder(folder))
            continue;
        for (const files::FolderEntry& entry : files::listFolderEntries(folder)) {
            std::string relative = std::string(name) + '/' + entry.name;
            if (isOwn(record, name, entry.name, relative))
                own.push_back(std::move(relative));
        }
    }
    return own;
}

std::optional<SameFile> sourceAmongOutputs(const std::vector<std::string>& sources,
                                           const std::string& outputFolder,
                                           const std::vector<std::string>& outputs,
                                           const StatusOf& statusOf)
{
    // The sources by identity: a gallery of many pictures has as many
    // sources and twice as many outputs, too many to compare pairwise.
    const auto key = [](const files::FileIdentity& identity) {
        return std::pair(identity.device, identity.inode);
    };
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> identities;
    // A source that is neither a link nor has a second name is reached by
    // its own path alone, and a path into the emptied folders was refused
    // before (sourceFolderInsideOutput): with only such sources no output
    // needs looking at, which spares a rebuild a status call per file.
    bool reachedOtherwise = false;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        std::optional<files::FileStatus> status = statusOf(sources[i], files::FollowLinks::No);
        if (status && (status->kind == files::FileKind::SymbolicLink || status->links > 1)) {
            reachedOtherwise = true;
            if (status->kind == files::FileKind::SymbolicLink)
                status = statusOf(sources[i], files::FollowLinks::Yes);
        }
        if (status)
            identities.try_emplace(key(status->identity), i);
    }
    if (!reachedOtherwise)
        return std::nullopt;
    std::string base = outputFolder;
    if (base.empty() || base.back() != '/')
        base += '/';
    for (const std::string& output : outputs) {
        const std::string path = base + output;
        const std::optional<files::FileStatus> status = statusOf(path, files::FollowLinks::No);
        if (!status || status->kind == files::FileKind::SymbolicLink)
            continue;
        if (const auto same = identities.find(key(status->identity)); same != identities.end())
            return SameFile{sources[same->second], path};
    }
    return std::nullopt;
}

std::vector<std::string> removeEarlierOutput(const std::string& outputFolder,
                                             const BuildRecord* record, RawFolder raw,
                                             const PassOver& passOver)
{
    std::vector<std::string> kept;
    for (const std::string_view name : touchedFolders(raw)) {
        const std::string folder = outputSubfolder(outputFolder, name);
        if (!isEnterableFolder(folder))
            continue; // missing, or a link the build never goes through
        std::string relative(name);
        relative += '/';
        const std::size_t nameStart = relative.size();
        for (const auto& [entry, isFolder] : files::listFolderEntries(folder)) {
            relative.replace(nameStart, std::string::npos, entry);
            if (passOver && passOver(relative)) {
                if (isFolder)
                    kept.push_back(folder + '/' + entry + '/'); // where one of the files should go
                continue;
            }
            const std::string path = folder + '/' + entry;
            std::error_code error;
            const fs::file_status status = fs::symlink_status(path, error);
            if (error)
                continue; // gone meanwhile
            const bool readOnly =
                fs::is_regular_file(status) &&
                (status.permissions() & fs::perms::owner_write) == fs::perms::none;
            const bool own =
                isOwn(record, name, entry, relative) && !fs::is_directory(status) && !readOnly &&
                (!fs::is_regular_file(status) || holdsWhatWasWritten(record, name, entry, path));
            if (own && fs::remove(path, error))
                continue;
            kept.push_back(fs::is_directory(status) ? path + '/' : path);
        }
        std::error_code error;
        if (fs::is_empty(folder, error) && !error)
            fs::remove(folder, error);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::vector<std::string> makeOutputFolders(const std::string& outputFolder)
{
    std::vector<std::string> failed;
    std::error_code error;
    fs::create_directories(outputFolder, error);
    if (!isFolder(outputFolder)) {
        failed.push_back(outputFolder);
        return failed;
    }
    for (const std::string_view name : {kPictureFolder, kPageFolder}) {
        const std::string folder = outputSubfolder(outputFolder, name);
        if (!files::makeDirectory(folder) && !isFolder(folder))
            failed.push_back(folder);
    }
    return failed;
}

} // namespace pf::gallery
