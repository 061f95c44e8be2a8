#include "gallery/OutputFolder.h"

#include "files/DirectoryListing.h"
#include "files/FileOperations.h"
#include "gallery/OutputTree.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace pf::gallery {

namespace {

constexpr std::string_view kEmptiedFolders[] = {kPageFolder, kPictureFolder, kRawFolder};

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

} // namespace

bool hasEarlierOutput(const std::string& outputFolder)
{
    for (const files::DirectoryEntry& entry : files::listDirectory(outputFolder, "*.*")) {
        for (const std::string_view name : kEmptiedFolders) {
            if (entry.name == name)
                return true;
        }
    }
    return false;
}

std::optional<std::string> sourceFolderInsideOutput(const std::string& outputFolder,
                                                    const PictureList& pictures)
{
    std::vector<std::string> sourceFolders;
    if (pictures.sourceMode == SourceMode::Folder) {
        sourceFolders.push_back(resolved(pictures.sourceFolder));
    } else {
        for (std::size_t row = 0; row < pictures.size(); ++row)
            sourceFolders.push_back(resolved(fs::path(entryPath(pictures, row)).parent_path()));
    }
    for (const std::string_view name : kEmptiedFolders) {
        const std::string emptied = resolved(outputSubfolder(outputFolder, name));
        for (const std::string& source : sourceFolders) {
            if (source == emptied)
                return outputSubfolder(outputFolder, name);
        }
    }
    return std::nullopt;
}

std::vector<std::string> removeEarlierOutput(const std::string& outputFolder,
                                             const BuildRecord* record, RawFolder raw)
{
    std::vector<std::string> kept;
    for (const std::string_view name : kEmptiedFolders) {
        if (name == kRawFolder && raw == RawFolder::Untouched)
            continue;
        const std::string folder = outputSubfolder(outputFolder, name);
        std::error_code error;
        const fs::file_status folderStatus = fs::symlink_status(folder, error);
        if (!fs::is_directory(folderStatus))
            continue; // missing, or not a folder the build may enter
        std::vector<std::string> entries;
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error))
            entries.push_back(it->path().filename().string());
        for (const std::string& entry : entries) {
            const std::string path = folder + '/' + entry;
            const std::string relative = std::string(name) + '/' + entry;
            const bool own = record ? record->hasFile(relative) : isGalleryFileName(name, entry);
            const fs::file_status status = fs::symlink_status(path, error);
            if (error)
                continue; // gone meanwhile
            const bool readOnly =
                fs::is_regular_file(status) &&
                (status.permissions() & fs::perms::owner_write) == fs::perms::none;
            if (own && !fs::is_directory(status) && !readOnly && fs::remove(path, error))
                continue;
            kept.push_back(fs::is_directory(status) ? path + '/' : path);
        }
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
