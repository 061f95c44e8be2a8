#include "files/FileStatus.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace pf::files {

namespace {

FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISLNK(mode))
        return FileKind::SymbolicLink;
    return FileKind::Other;
}

} // namespace

std::optional<FileStatus> fileStatus(const std::string& path, FollowLinks links)
{
    struct stat info {};
    const int result =
        links == FollowLinks::Yes ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (result != 0)
        return std::nullopt;
    return FileStatus{
        kindOf(info.st_mode),
        {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
        static_cast<std::uint64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
        static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec,
        static_cast<std::uint64_t>(info.st_nlink)};
}

std::optional<FileStamp> fileStamp(const std::string& path, FollowLinks links)
{
    const std::optional<FileStatus> status = fileStatus(path, links);
    if (!status || status->kind != FileKind::Regular)
        return std::nullopt;
    return FileStamp{status->identity, status->size, status->modified, status->changed};
}

bool fileSystemKeepsChangeTime(unsigned long type)
{
    // The magic numbers of statfs(2) (linux/magic.h) of the file systems
    // whose change time the kernel sets itself on every write and that no
    // program can set back. Those not listed are read: FAT and exFAT show
    // the modification time, FUSE (sshfs, exfat-fuse, ntfs-3g) and network
    // shares of other systems show what the other side says.
    constexpr unsigned long kKeepers[] = {
        0xEF53,     // ext2, ext3, ext4
        0x58465342, // xfs
        0x9123683E, // btrfs
        0x01021994, // tmpfs
        0xF2F52010, // f2fs
        0x2FC12FC1, // zfs
        0xCA451A4E, // bcachefs
        0x52654973, // reiserfs
        0x3153464A, // jfs
        0x794C7630, // overlayfs: the change time of its ext4 or xfs layer
        0x6969,     // nfs: the server's own change time
    };
    return std::find(std::begin(kKeepers), std::end(kKeepers), type) != std::end(kKeepers);
}

std::optional<FileStamp> settledStamp(const std::string& path, const FileStamp& stamp)
{
    constexpr std::int64_t kSettledAfter = 1000000000; // nanoseconds
    struct statfs system {};
    if (::statfs(path.c_str(), &system) != 0)
        return std::nullopt;
    if (!fileSystemKeepsChangeTime(static_cast<unsigned long>(system.f_type)))
        return std::nullopt;
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return std::nullopt;
    const std::int64_t nowNanoseconds =
        static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    if (stamp.changed > nowNanoseconds - kSettledAfter)
        return std::nullopt;
    return stamp;
}

std::optional<FileStamp> settledFileStamp(const std::string& path, FollowLinks links)
{
    const std::optional<FileStamp> stamp = fileStamp(path, links);
    return stamp ? settledStamp(path, *stamp) : std::nullopt;
}

std::string fileStampToText(const FileStamp& stamp)
{
    return std::to_string(stamp.identity.device) + ':' + std::to_string(stamp.identity.inode) +
           ':' + std::to_string(stamp.size) + ':' + std::to_string(stamp.modified) + ':' +
           std::to_string(stamp.changed);
}

std::optional<FileStamp> fileStampFromText(std::string_view text)
{
    std::uint64_t unsignedParts[3] = {};
    std::int64_t signedParts[2] = {};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (int part = 0; part < 5; ++part) {
        if (part > 0) {
            if (at == end || *at != ':')
                return std::nullopt;
            ++at;
        }
        const auto [next, error] = part < 3 ? std::from_chars(at, end, unsignedParts[part])
                                            : std::from_chars(at, end, signedParts[part - 3]);
        if (error != std::errc() || next == at)
            return std::nullopt;
        at = next;
    }
    if (at != end)
        return std::nullopt;
    return FileStamp{
        {unsignedParts[0], unsignedParts[1]}, unsignedParts[2], signedParts[0], signedParts[1]};
}

} // namespace pf::files
