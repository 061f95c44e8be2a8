// decodeImage on outside bytes: every format the store reads, with and
// without a size hint, plus the header probe, the JPEG marker helpers and the
// lossless turn that also see outside files.

#include "imaging/Decode.h"
#include "imaging/jpeg/JpegTransform.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    const std::span<const std::uint8_t> bytes(data, length);
    const pf::Result<pf::imaging::ImageSize> declared = pf::imaging::probeImageSize(bytes);

    // The marker helpers walk the same untrusted headers.
    if (pf::Result<pf::imaging::JpegMetadata> metadata = pf::imaging::readJpegMetadata(bytes)) {
        std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
        pf::imaging::resetExifOrientation(copy);
        (void)pf::imaging::insertJpegMetadata(bytes, *metadata);
    }

    // The smallest DCT scale costs 1/64 of the pixels, so even a huge
    // declared size decodes quickly this way.
    (void)pf::imaging::decodeImage(bytes, pf::imaging::SizeHint{1, 1});

    // Pictures larger than 16 megapixels are valid but only cost the fuzzer
    // time and memory at full size; the size checks ran in the probe above.
    if (!declared || static_cast<long long>(declared->width) * declared->height > (1 << 24))
        return 0;
    (void)pf::imaging::decodeImage(bytes);
    if (declared->width > 16)
        (void)pf::imaging::decodeImage(bytes, pf::imaging::SizeHint{declared->width / 3, 0});
    if (static_cast<long long>(declared->width) * declared->height <= (1 << 20))
        (void)pf::imaging::turnJpegLosslessly(bytes, 90);
    return 0;
}
