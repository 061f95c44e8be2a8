#include "imaging/jpeg/JpegTurn.h"

#include "common/Reasons.h"
#include "imaging/EmbeddedMetadata.h"
#include "imaging/Orientation.h"
#include "imaging/jpeg/JpegCodec.h"
#include "imaging/jpeg/JpegTransform.h"

#include <cstring>
#include <utility>
#include <vector>

namespace pf::imaging {

namespace {

// The top of the 0..10 quality scale: libjpeg quality 100.
constexpr int kTopQuality = 10;

bool isIccSegment(const std::vector<std::uint8_t>& segment)
{
    static constexpr char kIccId[] = "ICC_PROFILE"; // with its zero: 12 bytes
    return segment.size() >= 18 && segment[1] == 0xE2 &&
           std::memcmp(segment.data() + 4, kIccId, sizeof kIccId) == 0;
}

// A re-encoded JPEG always holds RGB (YCbCr) data. An ICC profile made for
// other data (the CMYK of a print file, a grey profile) would describe it
// wrongly, so such a profile is left out; an RGB profile is kept. The
// profile's colour space lies 16 bytes into the profile (ICC.1, section
// 7.2.6), which begins in the chunk numbered 1 after the identifier, the
// chunk number and the chunk count.
void keepOnlyRgbProfiles(JpegMetadata& metadata)
{
    bool rgb = false;
    for (const auto& segment : metadata.segments)
        if (isIccSegment(segment) && segment[16] == 1 && segment.size() >= 18 + 20)
            rgb = std::memcmp(segment.data() + 18 + 16, "RGB ", 4) == 0;
    if (!rgb)
        std::erase_if(metadata.segments, isIccSegment);
}

} // namespace

Result<TurnedPicture> turnJpeg(std::span<const std::uint8_t> bytes, int angle)
{
    // The picture as shown is turned: the stored pixels move by the
    // orientation's transform and the turn at once, and the tag becomes 1.
    const PixelTransform transform =
        combine(transformForOrientation(readOrientation(bytes)), turnBy(angle));
    // A JPEG that libturbojpeg cannot transform (a damaged one that libjpeg
    // still decodes as far as it goes) takes the decoding road as well.
    Result<LosslessTurn> lossless = transformJpegLosslessly(bytes, transform);
    if (lossless && lossless->outcome == LosslessTurnOutcome::Turned)
        return TurnedPicture{std::move(lossless->bytes), ImageFormat::Jpeg, true};

    Result<JpegMetadata> metadata = readJpegMetadata(bytes);
    if (!metadata)
        return fail(metadata.error());
    keepOnlyRgbProfiles(*metadata);
    Result<Image> decoded = decodeJpeg(bytes);
    if (!decoded)
        return fail(decoded.error());
    const Image turned = transformImage(*decoded, transform);
    if (turned.empty())
        return fail(Reason::NoMemoryToTurn);
    Result<std::vector<std::uint8_t>> encoded = encodeJpeg(turned, kTopQuality);
    if (!encoded)
        return fail(encoded.error());
    Result<std::vector<std::uint8_t>> withMetadata = insertJpegMetadata(*encoded, *metadata);
    if (!withMetadata)
        return fail(withMetadata.error());
    return TurnedPicture{std::move(withMetadata).value(), ImageFormat::Jpeg, false};
}

} // namespace pf::imaging
