/*
 * Reads a whole file, or at most its first maxBytes, into memory through files/, and writes bytes
 * back in place; every failure becomes a reason: an empty path, an open that fails, a read error,
 * or too little memory for the buffer.
 */
#include "imaging/detail/FileIo.h"

#include "common/Reasons.h"
#include "files/FileOperations.h"
#include "files/InputFile.h"

#include <algorithm>
#include <new>

namespace pf::imaging::detail {

Result<std::vector<std::uint8_t>> readFile(const std::string& path, std::size_t maxBytes)
{
    if (path.empty())
        return fail(Reason::NoFileName);
    files::InputFile file(path);
    if (!file.isOpen())
        return files::failureReason(path, file.failure());
    std::vector<std::uint8_t> bytes;
    try {
        // The smaller of the file's size and maxBytes: a 10 MB file with maxBytes 4096 reads 4096
        // bytes.
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), maxBytes));
        if (const int error = file.readUpTo(bytes, wanted); error != 0)
            return fail(Reason::CannotRead, path, systemErrorText(error));
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryToRead, path);
    }
    return bytes;
}

Status writeFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    return files::writeFileInPlace(path, bytes);
}

} // namespace pf::imaging::detail
