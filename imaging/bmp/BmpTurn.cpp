/*
 * Decodes the whole bitmap, turns the decoded pixels with transformImage, and encodes the result
 * as a fresh 24-bit bitmap, so nothing of the source file's own layout survives.
 */
#include "imaging/bmp/BmpTurn.h"

#include "common/Reasons.h"
#include "imaging/Orientation.h"
#include "imaging/bmp/Bmp.h"

#include <utility>
#include <vector>

namespace pf::imaging {

Result<TurnedPicture> turnBmp(std::span<const std::uint8_t> bytes, int angle)
{
    Result<Image> decoded = decodeBmp(bytes);
    if (!decoded)
        return fail(decoded.error());
    const Image turned = transformImage(*decoded, turnBy(angle));
    // An empty picture from transformImage is taken to mean its allocation failed.
    if (turned.empty())
        return fail(Reason::NoMemoryToTurn);
    Result<std::vector<std::uint8_t>> encoded = encodeBmp(turned);
    if (!encoded)
        return fail(encoded.error());
    return TurnedPicture{std::move(encoded).value(), ImageFormat::Bmp, true};
}

} // namespace pf::imaging
