#pragma once
// FolderLock: one writer per folder at a time, across processes. The lock
// is an flock on the folder itself, so it needs no file of its own and
// survives files inside being replaced by rename. It ends when the lock is
// destroyed or the process ends, however it ends.

#include "common/Result.h"

#include <string>

namespace pf::files {

class FolderLock {
public:
    // Takes the lock on folder without waiting. Fails with
    // Reason::FolderInUse when another FolderLock (in any process) holds it,
    // and with a reason naming the system error when the folder cannot be
    // opened or locked.
    static Result<FolderLock> acquire(const std::string& folder);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

private:
    explicit FolderLock(int descriptor) : m_descriptor(descriptor) {}
    int m_descriptor = -1;
};

} // namespace pf::files
