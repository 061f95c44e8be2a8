/*
 * Answers size and kind questions about paths through fileStatus and listDirectory, and wraps
 * mkdir, access and open/write/close for single folders and in-place writes. fileSizeByName folds
 * its answer into one number: the size, -1 for nothing there, -2 for a folder. Failures come back
 * as errno values, 0/1 flags, or a Status built with fail and systemErrorText.
 */
#include "files/FileOperations.h"

#include "common/Reasons.h"
#include "files/DirectoryListing.h"
#include "files/FileStatus.h"
#include "files/WriteAll.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf::files {

namespace {

std::string withoutTrailingSlash(std::string path)
{
    // Stops at one character, so "/" and "///" both end as "/", which fileStatus reports as a
    // folder.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool hasWildcards(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

} // namespace

std::int64_t fileSizeByName(const std::string& path)
{
    if (path.empty())
        return -1;
    const std::string trimmed = withoutTrailingSlash(path);
    const auto slash = trimmed.rfind('/');
    const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    if (hasWildcards(name)) {
        const std::string folder = slash == std::string::npos ? "." : trimmed.substr(0, slash + 1);
        // Only the first entry listDirectory yields counts, because the loop returns on it.
        for (const DirectoryEntry& entry : listDirectory(folder, name))
            return entry.isDirectory ? -2 : static_cast<std::int64_t>(entry.size);
        return -1;
    }
    const std::optional<FileStatus> status = fileStatus(trimmed);
    if (!status)
        return -1;
    if (status->kind == FileKind::Folder)
        return -2;
    return static_cast<std::int64_t>(status->size);
}

bool isRegularFile(const std::string& path)
{
    const std::optional<FileStatus> status = fileStatus(path);
    return status && status->kind == FileKind::Regular;
}

bool isWritableFolder(const std::string& folder)
{
    const std::optional<FileStatus> status = fileStatus(folder);
    // access checks with the real user and group IDs, and without X_OK no entry inside could be
    // created.
    return status && status->kind == FileKind::Folder && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

int createFolder(const std::string& path, mode_t mode)
{
    return ::mkdir(path.c_str(), mode) == 0 ? 0 : errno;
}

int makeDirectory(const std::string& path)
{
    if (path.empty())
        return 0;
    // Maps createFolder's 0 to 1, and any errno, EEXIST included, to 0.
    return createFolder(path, 0777) == 0 ? 1 : 0;
}

Status writeFileInPlace(const std::string& path, std::span<const std::uint8_t> bytes)
{
    if (path.empty())
        return fail(Reason::NoFileName);
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return fail(Reason::CannotCreate, path, systemErrorText(errno));
    if (const int error = writeAll(descriptor, bytes)) {
        ::close(descriptor);
        return fail(Reason::CannotWrite, path, systemErrorText(error));
    }
    // A file system may report a failed write only when the file is closed.
    if (::close(descriptor) != 0)
        return fail(Reason::CannotWrite, path, systemErrorText(errno));
    return {};
}

} // namespace pf::files
