#pragma once
// KeptPictureMemory: while one exists, the memory a picture frees stays in
// the process for the next picture instead of going back to the kernel.
//
// A build decodes one large picture after another, and libjpeg takes a fresh
// coefficient buffer of tens of megabytes for every progressive file and
// zeroes it. With glibc's defaults such blocks are mapped for each picture
// and unmapped after it, so the kernel faults in and clears every page again
// before libjpeg clears it once more: on real photographs that cost about a
// sixth of the build. Kept in one heap, the pages are simply reused. The
// memory budget bounds what the pictures hold at once, so the kept memory is
// no more than the build's peak; it goes back when the object is destroyed.
//
// The allocator's settings are process-wide: one build at a time.

namespace pf::gallery {

class KeptPictureMemory {
public:
    KeptPictureMemory();
    ~KeptPictureMemory();
    KeptPictureMemory(const KeptPictureMemory&) = delete;
    KeptPictureMemory& operator=(const KeptPictureMemory&) = delete;
};

} // namespace pf::gallery
