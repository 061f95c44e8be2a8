#include "files/CompareContent.h"

#include "files/InputFile.h"

#include <algorithm>
#include <vector>

namespace pf::files {

bool holdsExactly(const std::string& path, std::span<const std::uint8_t> bytes)
{
    InputFile file(path, FollowLinks::No);
    if (!file.isOpen() || file.size() != bytes.size())
        return false;
    // Piece by piece: an output file may be a large picture. A piece that
    // reaches past the size tells that the file grew meanwhile.
    std::vector<std::uint8_t> piece(std::size_t{1} << 16);
    std::size_t compared = 0;
    while (compared < bytes.size()) {
        const ReadCount got = file.read(piece);
        if (got.error != 0 || got.bytes == 0 || got.bytes > bytes.size() - compared)
            return false;
        if (!std::equal(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got.bytes),
                        bytes.begin() + static_cast<std::ptrdiff_t>(compared)))
            return false;
        compared += got.bytes;
    }
    return true;
}

} // namespace pf::files
