#pragma once
// One door to exiv2 for the metadata readers and writers of this folder:
// exiv2 is set up once (its own messages muted, HEIF support switched on),
// and every use holds one lock, since the XMP toolkit inside it keeps global
// state that is not safe on several threads at once. Only this folder's
// .cpp files include exiv2.

#include <mutex>

namespace pf::imaging::detail {

// Sets exiv2 up on the first call; returns the lock every use of exiv2
// holds for as long as it works.
std::unique_lock<std::mutex> lockExiv2();

} // namespace pf::imaging::detail
