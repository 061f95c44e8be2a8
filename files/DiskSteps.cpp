/*
 * Holds the single observer in one atomic pointer shared by all threads: watchDiskSteps swaps it
 * in, and noteDiskStep reports to whichever is set.
 */
#include "files/DiskSteps.h"

#include <atomic>

namespace pf::files {

namespace {

std::atomic<DiskStepObserver*> currentObserver{nullptr};

} // namespace

DiskStepObserver* watchDiskSteps(DiskStepObserver* observer)
{
    return currentObserver.exchange(observer);
}

void noteDiskStep(DiskStep step, const std::string& path)
{
    if (DiskStepObserver* observer = currentObserver.load(std::memory_order_acquire))
        observer->onDiskStep(step, path);
}

} // namespace pf::files
