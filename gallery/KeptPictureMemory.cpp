#include "gallery/KeptPictureMemory.h"

#include <algorithm>
#include <thread>

#include <malloc.h>

namespace pf::gallery {

namespace {

// Above any picture's blocks: every block comes from the heap.
constexpr int kLargeBlock = 1 << 30;
// glibc's own starting values for the thresholds.
constexpr int kDefaultThreshold = 128 * 1024;

} // namespace

KeptPictureMemory::KeptPictureMemory()
{
    // One arena for all workers: a block one worker frees is there for the
    // next, and freed heaps of per-thread arenas are unmapped whole anyway.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
    mallopt(M_TRIM_THRESHOLD, kLargeBlock);
}

KeptPictureMemory::~KeptPictureMemory()
{
    mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
    mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
    // glibc ignores 0 here; its own limit is eight arenas per core.
    mallopt(M_ARENA_MAX, 8 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    malloc_trim(0);
}

} // namespace pf::gallery
