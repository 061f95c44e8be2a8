#include "gallery/OutputFile.h"

#include "files/FileSlots.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pf::gallery {

namespace {

// Whether path is a regular file (not through a link) holding exactly bytes.
bool holdsExactly(const std::string& path, std::string_view bytes)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (file < 0)
        return false;
    struct stat info {};
    bool same = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) &&
                static_cast<std::uint64_t>(info.st_size) == bytes.size();
    std::vector<char> piece(std::size_t{1} << 16);
    std::size_t compared = 0;
    while (same && compared < bytes.size()) {
        const ssize_t n = ::read(file, piece.data(), piece.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || compared + static_cast<std::size_t>(n) > bytes.size()) {
            same = false;
            break;
        }
        same = bytes.substr(compared, static_cast<std::size_t>(n)) ==
               std::string_view(piece.data(), static_cast<std::size_t>(n));
        compared += static_cast<std::size_t>(n);
    }
    ::close(file);
    return same;
}

} // namespace

bool writeOutputFile(const std::string& path, std::string_view bytes)
{
    // A link where an output file goes may lead out of the gallery: it is
    // not written through.
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error)))
        return false;
    if (holdsExactly(path, bytes))
        return true;
    files::FileSlotTable slots;
    constexpr int kSlot = 0;
    if (slots.createFileSlot(kSlot, path) == 0)
        return false;
    const bool written = bytes.empty() || slots.writeBytes(bytes.data(), bytes.size()) != 0;
    slots.closeFileSlot(kSlot);
    return written;
}

} // namespace pf::gallery
