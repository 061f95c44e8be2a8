#pragma once
// What the file system says about a path without opening it: what kind of
// file is there, which file it is, its size and when it last changed.

#include <cstdint>
#include <optional>
#include <string>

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
};

// The status of the file at path; nullopt when nothing is there (a link
// followed to nothing included) or the system will not tell.
std::optional<FileStatus> fileStatus(const std::string& path, FollowLinks links = FollowLinks::Yes);

} // namespace pf::files
