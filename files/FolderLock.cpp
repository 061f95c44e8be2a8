/*
 * Holds an exclusive, non-blocking flock on an open descriptor of the folder, so the lock lives
 * exactly as long as that descriptor. acquire opens and locks it, a move hands the descriptor over
 * and leaves -1 behind, and the destructor closes it.
 */
#include "files/FolderLock.h"

#include "common/Reasons.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace pf::files {

Result<FolderLock> FolderLock::acquire(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return fail(Reason::CannotOpen, folder, systemErrorText(errno));
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(descriptor);
        // Only EWOULDBLOCK means another holder; any other error is passed on with its system
        // text.
        if (error == EWOULDBLOCK)
            return fail(Reason::FolderInUse, folder);
        return fail(Reason::CannotLock, folder, systemErrorText(error));
    }
    return FolderLock(descriptor);
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept
{
    if (this != &other) {
        // Closing the old descriptor first releases any lock this object held.
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

FolderLock::~FolderLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor); // closing the last descriptor releases the flock
}

} // namespace pf::files
