// The WebP and HEIF readers on outside bytes: the signatures, the header
// probes (the HEIF one also on the first half of the bytes, as it meets the
// start of a large file), the decoders and the HEIF colour profile.

#include "imaging/heif/HeifCodec.h"
#include "imaging/webp/WebpCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

// Pictures above 4 megapixels are valid but only cost the fuzzer time and
// memory; the probe has checked their sizes.
bool smallEnough(const pf::Result<pf::imaging::ImageSize>& size)
{
    return size && static_cast<long long>(size->width) * size->height <= (1 << 22);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    using namespace pf::imaging;
    const std::span<const std::uint8_t> bytes(data, length);
    if (looksLikeWebp(bytes)) {
        const pf::Result<ImageSize> size = probeWebp(bytes);
        (void)webpScratchPerPixel(bytes);
        if (smallEnough(size)) {
            const pf::Result<Image> picture = decodeWebp(bytes);
            // The decoder fills the size the header declares, or fails.
            if (picture && (picture->width() != size->width || picture->height() != size->height))
                std::abort();
        }
    }
    if (looksLikeHeif(bytes)) {
        (void)probeHeif(bytes.first(length / 2));
        (void)readHeifColourProfile(bytes);
        const pf::Result<ImageSize> size = probeHeif(bytes);
        if (smallEnough(size))
            (void)decodeHeif(bytes);
    }
    return 0;
}
