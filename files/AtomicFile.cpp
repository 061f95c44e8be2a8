#include "files/AtomicFile.h"

#include "common/Reasons.h"
#include "files/DiskSteps.h"
#include "files/ScratchName.h"
#include "files/WriteAll.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf::files {

namespace {

// The reason with the path and the German words for the current errno.
std::string describe(Reason reason, const std::string& path)
{
    return reasonText(reason, {path, systemErrorText(errno)});
}

// What an existing file at the target may expect of its replacement.
enum class Existing {
    TakeOver, // the program's own file: replaced wherever its folder allows
    Respect,  // a user's file: replaced only as writing it in place would be
};

struct Place {
    std::string folder; // without a trailing "/"; "." for a bare name
    std::string name;
};

Place placeOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Removes the temporary files of this target that no running replacement
// holds: a killed run leaves its file unlocked. Whatever cannot be opened,
// is not a regular file or is locked stays.
void removeLeftovers(const Place& place, const std::string& stem)
{
    DIR* folder = ::opendir(place.folder.c_str());
    if (folder == nullptr)
        return;
    const int folderDescriptor = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (name.size() != stem.size() + kScratchRandomCharacters || !name.starts_with(stem))
            continue;
        const int descriptor = ::openat(folderDescriptor, entry->d_name,
                                        O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (descriptor < 0)
            continue;
        struct stat info {};
        if (::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderDescriptor, entry->d_name, 0);
        ::close(descriptor);
    }
    ::closedir(folder);
}

// Makes a rename in folder durable. Its failure is not reported: the new
// content is in place by then and the old one gone, so "failed, target
// untouched" would be untrue, and a file system that cannot flush a folder
// has nothing better to offer.
void flushFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    if (::fsync(descriptor) == 0)
        noteDiskStep(DiskStep::FlushFolder, folder);
    ::close(descriptor);
}

// Whether the file at path, whose status is info, may be rewritten: see
// checkRewritable.
Status checkRewritableFile(const std::string& path, const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return fail(Reason::PathIsFolder, path);
    if (!S_ISREG(info.st_mode))
        return fail(Reason::NotARegularFile, path);
    // The effective user's rights on the file itself, as an open for writing
    // would see them (root may write any file of a writable mount).
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(describe(Reason::NoWritePermission, path));
    return {};
}

Status replaceAtomically(const std::string& path, std::span<const std::uint8_t> bytes, mode_t mode,
                         bool forceMode, Existing existing)
{
    struct stat current {};
    const bool exists = ::stat(path.c_str(), &current) == 0;
    if (existing == Existing::Respect) {
        if (!exists)
            return fail(describe(Reason::CannotOpen, path));
        if (Status allowed = checkRewritableFile(path, current); !allowed)
            return allowed;
    } else if (exists && S_ISDIR(current.st_mode)) {
        return fail(Reason::PathIsFolder, path);
    }
    if (exists && !forceMode)
        mode = current.st_mode & 07777;

    const Place place = placeOf(path);
    const std::string stem = scratchStem(place.name);
    removeLeftovers(place, stem);
    std::string temporary = (place.folder == "/" ? "" : place.folder) + "/" + stem +
                            std::string(kScratchRandomCharacters, 'X');
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return fail(describe(Reason::CannotCreateTemporaryBeside, path));
    // Held until the rename, so that another replacement of the same file
    // does not take this one for a leftover. A new file cannot be locked by
    // anyone else yet.
    (void)::flock(descriptor, LOCK_EX | LOCK_NB);
    const auto abandon = [&](const std::string& reason) -> Status {
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return fail(reason);
    };
    if (existing == Existing::Respect) {
        struct stat made {};
        if (::fstat(descriptor, &made) != 0)
            return abandon(describe(Reason::CannotKeepOwner, path));
        if ((made.st_uid != current.st_uid || made.st_gid != current.st_gid) &&
            ::fchown(descriptor, current.st_uid, current.st_gid) != 0)
            return abandon(describe(Reason::CannotKeepOwner, path));
    }
    if (const int error = writeAll(descriptor, bytes)) {
        errno = error;
        return abandon(describe(Reason::CannotWrite, temporary));
    }
    noteDiskStep(DiskStep::Write, temporary);
    // After fchown and the writes, which may clear the set-user-ID and
    // set-group-ID bits; before fsync, so the bits reach the disk too.
    if (::fchmod(descriptor, mode) != 0)
        return abandon(describe(Reason::CannotSetPermissions, temporary));
    if (::fsync(descriptor) != 0)
        return abandon(describe(Reason::CannotFlush, temporary));
    noteDiskStep(DiskStep::FlushFile, temporary);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return abandon(describe(Reason::CannotReplace, path));
    noteDiskStep(DiskStep::Rename, path);
    // The bytes reached the disk with fsync; closing only drops the lock.
    ::close(descriptor);
    flushFolder(place.folder);
    return {};
}

} // namespace

Status writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                           mode_t mode, bool forceMode)
{
    return replaceAtomically(path, bytes, mode, forceMode, Existing::TakeOver);
}

Status rewriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
    return replaceAtomically(path, bytes, 0, false, Existing::Respect);
}

Status checkRewritable(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return fail(describe(Reason::CannotOpen, path));
    return checkRewritableFile(path, info);
}

} // namespace pf::files
