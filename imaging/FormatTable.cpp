#include "imaging/FormatTable.h"

#include "imaging/bmp/Bmp.h"
#include "imaging/bmp/BmpTurn.h"
#include "imaging/bmp/Ico.h"
#include "imaging/heif/HeifCodec.h"
#include "imaging/heif/HeifEmbeddedMetadata.h"
#include "imaging/jpeg/JpegCodec.h"
#include "imaging/jpeg/JpegEmbeddedMetadata.h"
#include "imaging/jpeg/JpegTurn.h"
#include "imaging/png/PngCodec.h"
#include "imaging/png/PngEmbeddedMetadata.h"
#include "imaging/png/PngTurn.h"
#include "imaging/webp/WebpCodec.h"
#include "imaging/webp/WebpEmbeddedMetadata.h"

#include <iterator>
#include <utility>
#include <vector>

namespace pf::imaging {

namespace {

using Bytes = FormatRow::Bytes;

// A decoder that takes the bytes alone.
template <Result<Image> (*decode)(Bytes)>
Result<Image> decodeBytes(Bytes bytes, const DecodeRequest&)
{
    return decode(bytes);
}

Result<Image> decodeJpegRequest(Bytes bytes, const DecodeRequest& request)
{
    return decodeJpeg(bytes, request.hint, request.inks);
}

int heifScratchPerPixel(Bytes)
{
    return kHeifScratchPerPixel;
}

Result<TurnedPicture> turnPngPicture(Bytes bytes, int angle)
{
    Result<std::vector<std::uint8_t>> turned = turnPng(bytes, angle);
    if (!turned)
        return fail(turned.error());
    return TurnedPicture{std::move(turned).value(), ImageFormat::Png, true};
}

// In the order they are tried. BMP and icon come first, as the image store
// has always tried them before its registered decoders; WebP and HEIF go
// before the icon, whose four bytes 0 0 1 0 also start a HEIF file whose
// first box is 256 bytes long. Their own signatures are long enough that no
// bitmap or icon matches them.
//
// WebP and HEIF cannot be turned: writing them is not done yet, and a turn
// that re-encoded them as another format behind their name would mislead
// every viewer. An icon holds several pictures, which no turn of one keeps.
constexpr FormatRow kRows[] = {
    {ImageFormat::Bmp,
     "BMP",
     looksLikeBmp,
     probeBmp,
     decodeBytes<decodeBmp>,
     nullptr,
     nullptr,
     turnBmp,
     {}},
    {ImageFormat::Webp, "WebP", looksLikeWebp, probeWebp, decodeBytes<decodeWebp>,
     readWebpEmbeddedMetadata, webpScratchPerPixel, nullptr, Reason::TurnedFormatNotWritable},
    {ImageFormat::Heif, "HEIF", looksLikeHeif, probeHeif, decodeBytes<decodeHeif>,
     readHeifEmbeddedMetadata, heifScratchPerPixel, nullptr, Reason::TurnedFormatNotWritable},
    {ImageFormat::Ico, "ICO", looksLikeIco, probeIco, decodeBytes<decodeIco>, nullptr, nullptr,
     nullptr, Reason::NotTurnableFormat},
    {ImageFormat::Jpeg,
     "JPEG",
     looksLikeJpeg,
     probeJpeg,
     decodeJpegRequest,
     readJpegEmbeddedMetadata,
     nullptr,
     turnJpeg,
     {}},
    {ImageFormat::Png,
     "PNG",
     looksLikePng,
     probePng,
     decodeBytes<decodePng>,
     readPngEmbeddedMetadata,
     nullptr,
     turnPngPicture,
     {}},
};

constexpr bool oneRowPerFormat()
{
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        for (std::size_t j = i + 1; j < std::size(kRows); ++j)
            if (kRows[i].format == kRows[j].format)
                return false;
    return true;
}
static_assert(oneRowPerFormat());

} // namespace

std::span<const FormatRow> formatRows()
{
    return kRows;
}

Result<const FormatRow*> formatRowOf(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return fail(Reason::EmptyFile);
    for (const FormatRow& row : kRows)
        if (row.sniff(bytes))
            return &row;
    return fail(Reason::UnknownPictureFormat);
}

} // namespace pf::imaging
