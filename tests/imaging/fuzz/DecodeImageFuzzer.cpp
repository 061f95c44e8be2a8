// libFuzzer target for decodeImage: every format the store reads, with and
// without a size hint, plus the header probe. Built by
// scripts/fuzz-imaging.sh with clang; not part of the normal build.

#include "imaging/Decode.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    const std::span<const std::uint8_t> bytes(data, length);
    const pf::Result<pf::imaging::ImageSize> declared =
        pf::imaging::probeImageSize(bytes);
    // Pictures larger than 16 megapixels are valid but only cost the fuzzer
    // time and memory; the size checks themselves ran in the probe above.
    if (declared && static_cast<long long>(declared->width) * declared->height > (1 << 24))
        return 0;
    (void)pf::imaging::decodeImage(bytes);
    if (declared && declared->width > 16)
        (void)pf::imaging::decodeImage(bytes, pf::imaging::SizeHint{declared->width / 3, 0});
    return 0;
}
