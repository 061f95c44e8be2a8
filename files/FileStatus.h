#pragma once
// What the file system says about a path without opening it: what kind of
// file is there, which file it is, its size and when it last changed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pf::files {

// Whether a symbolic link at the path itself is followed (Yes) or taken as
// what it is (No).
enum class FollowLinks { Yes, No };

enum class FileKind { Regular, Folder, SymbolicLink, Other };

// Which file a path names: two paths name the very same file (a hard link,
// a link followed, a folder reached twice) exactly when these agree.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FileStatus {
    FileKind kind = FileKind::Other; // SymbolicLink only with FollowLinks::No
    FileIdentity identity;
    std::uint64_t size = 0;    // bytes
    std::int64_t modified = 0; // nanoseconds since 1970-01-01 UTC
    // When the file itself last changed (its content, name or permissions),
    // in nanoseconds: set by the system on every write and rename, and never
    // to a time a program asks for (unlike modified, which touch -r and
    // copies that keep times set back).
    std::int64_t changed = 0;
    // How many names the file has: with one, no other path reaches it but
    // through a linked folder.
    std::uint64_t links = 1;
};

// What a quick check compares instead of the content: a file whose stamp is
// as recorded has not been written, replaced (another inode) or renamed
// over since, so its content is what it was when the stamp was taken.
struct FileStamp {
    FileIdentity identity;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file at path; nullopt for anything else, or when
// the system will not tell.
std::optional<FileStamp> fileStamp(const std::string& path, FollowLinks links = FollowLinks::Yes);

// The stamp of a regular file at path when it can stand for the file's
// content later on; nullopt when it cannot, so that the file is read:
// - on a file system not known to keep a change time of its own (FAT,
//   exFAT, and FUSE ones such as sshfs or exfat-fuse, whose change time
//   follows the modification time), where a rewrite in place with its time
//   set back would keep the stamp;
// - while the change time is not yet a second old: the system sets it from
//   a clock that moves in ticks of several milliseconds, so a write in the
//   same tick after the stamp was taken would keep it too.
std::optional<FileStamp> settledFileStamp(const std::string& path,
                                          FollowLinks links = FollowLinks::Yes);
// The same for a stamp just taken of the file at path.
std::optional<FileStamp> settledStamp(const std::string& path, const FileStamp& stamp);

// Whether a file system, by its statfs(2) type, keeps a change time that
// no program can set: only then may a stamp stand for the content. A list
// of those known to, so that any other is read.
bool fileSystemKeepsChangeTime(unsigned long type);

// "<device>:<inode>:<size>:<modified>:<changed>" in decimal, and back
// (nullopt for any other text).
std::string fileStampToText(const FileStamp& stamp);
std::optional<FileStamp> fileStampFromText(std::string_view text);

// The status of the file at path; nullopt when nothing is there (a link
// followed to nothing included) or the system will not tell.
std::optional<FileStatus> fileStatus(const std::string& path, FollowLinks links = FollowLinks::Yes);

} // namespace pf::files
