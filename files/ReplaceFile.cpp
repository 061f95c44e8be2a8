#include "files/ReplaceFile.h"

#include "common/Reasons.h"
#include "files/DiskSteps.h"
#include "files/ScratchName.h"
#include "files/WriteAll.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pf::files {

namespace {

// Tries this many random names before giving up on a folder full of them.
constexpr int kNameAttempts = 100;

std::string describe(Reason reason, const std::string& path, int error)
{
    return reasonText(reason, {path, systemErrorText(error)});
}

// Six random characters of [0-9A-Za-z]. Each thread draws from its own
// generator, so worker threads writing side by side need no lock.
std::string randomCharacters()
{
    static constexpr char kAlphabet[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    thread_local std::minstd_rand generator(
        std::random_device{}() ^
        static_cast<unsigned>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kAlphabet) - 2);
    std::string text(kScratchRandomCharacters, '0');
    for (char& c : text)
        c = kAlphabet[pick(generator)];
    return text;
}

// The scratch path of a try: the target's folder, its scratch stem, random
// characters.
std::string scratchPath(const std::string& target)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + scratchStem(name) + randomCharacters();
}

// What an existing target allows: nothing (refused), or a replacement that
// keeps its permission bits (returned in mode). A missing target is no error.
Status checkTarget(const std::string& path, bool& exists, mode_t& mode)
{
    struct stat current {};
    if (::lstat(path.c_str(), &current) != 0) {
        if (errno != ENOENT)
            return fail(describe(Reason::CannotOpen, path, errno));
        exists = false;
        return {};
    }
    exists = true;
    mode = current.st_mode & 07777;
    if (S_ISDIR(current.st_mode))
        return fail(Reason::PathIsFolder, path);
    if (!S_ISREG(current.st_mode))
        return fail(Reason::NotARegularFile, path);
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(describe(Reason::NoWritePermission, path, errno));
    return {};
}

// Renames the finished scratch file over path; removes it when that fails.
Status putInPlace(const std::string& scratch, const std::string& path)
{
    if (::rename(scratch.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(scratch.c_str());
        return fail(describe(Reason::CannotReplace, path, error));
    }
    noteDiskStep(DiskStep::Rename, path);
    return {};
}

} // namespace

Status replaceFileByRename(const std::string& path, std::span<const std::uint8_t> bytes)
{
    bool exists = false;
    mode_t mode = 0;
    if (Status allowed = checkTarget(path, exists, mode); !allowed)
        return allowed;
    std::string scratch;
    int descriptor = -1;
    for (int attempt = 0; attempt < kNameAttempts && descriptor < 0; ++attempt) {
        scratch = scratchPath(path);
        descriptor = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            break;
    }
    if (descriptor < 0)
        return fail(describe(Reason::CannotCreateTemporaryBeside, path, errno));
    Status written;
    if (const int error = writeAll(descriptor, bytes))
        written = fail(describe(Reason::CannotWrite, scratch, error));
    if (written && exists && ::fchmod(descriptor, mode) != 0)
        written = fail(describe(Reason::CannotSetPermissions, scratch, errno));
    // A file system may report a failed write only when the file is closed.
    if (::close(descriptor) != 0 && written)
        written = fail(describe(Reason::CannotWrite, scratch, errno));
    if (!written) {
        ::unlink(scratch.c_str());
        return written;
    }
    noteDiskStep(DiskStep::Write, scratch);
    return putInPlace(scratch, path);
}

Status copyFileByRename(const std::string& source, const std::string& target)
{
    bool exists = false;
    mode_t mode = 0;
    if (Status allowed = checkTarget(target, exists, mode); !allowed)
        return allowed;
    std::error_code error;
    if (exists && fs::equivalent(source, target, error))
        return fail(Reason::CopyOntoItself, target);
    std::string scratch;
    bool copied = false;
    noteDiskStep(DiskStep::Open, source);
    for (int attempt = 0; attempt < kNameAttempts && !copied; ++attempt) {
        scratch = scratchPath(target);
        error.clear();
        // Without overwrite_existing the copy makes a new file or fails.
        copied = fs::copy_file(source, scratch, fs::copy_options::none, error) && !error;
        if (!copied && error != std::errc::file_exists)
            break;
    }
    if (!copied) {
        if (error != std::errc::file_exists)
            ::unlink(scratch.c_str());
        return fail(Reason::CannotWrite, target, systemErrorText(error.value()));
    }
    // Keep the source's modification time, as a file copy on the desktop does.
    const auto modified = fs::last_write_time(source, error);
    if (!error)
        fs::last_write_time(scratch, modified, error);
    noteDiskStep(DiskStep::Write, scratch);
    return putInPlace(scratch, target);
}

} // namespace pf::files
