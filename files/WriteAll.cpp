/*
 * Loops on write() until every byte of the span has gone, resuming after each partial write.
 */
#include "files/WriteAll.h"

#include <cerrno>
#include <unistd.h>

namespace pf::files {

int writeAll(int descriptor, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote < 0)
            return errno;
        // A zero return without an error would loop forever, so EIO ends it.
        if (wrote == 0)
            return EIO;
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

} // namespace pf::files
