#include "imaging/FormatTable.h"

#include "imaging/bmp/Bmp.h"
#include "imaging/bmp/BmpTurn.h"
#include "imaging/bmp/Ico.h"
#include "imaging/heif/HeifCodec.h"
#include "imaging/heif/HeifEmbeddedMetadata.h"
#include "imaging/heif/HeifLocation.h"
#include "imaging/jpeg/JpegCodec.h"
#include "imaging/jpeg/JpegEmbeddedMetadata.h"
#include "imaging/jpeg/JpegLocation.h"
#include "imaging/jpeg/JpegTurn.h"
#include "imaging/png/PngCodec.h"
#include "imaging/png/PngEmbeddedMetadata.h"
#include "imaging/png/PngLocation.h"
#include "imaging/png/PngTurn.h"
#include "imaging/webp/WebpCodec.h"
#include "imaging/webp/WebpEmbeddedMetadata.h"
#include "imaging/webp/WebpLocation.h"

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

Result<Image> decodeWebpRequest(Bytes bytes, const DecodeRequest& request)
{
    return decodeWebp(bytes, request.hint);
}

Result<Image> decodeJpegRequest(Bytes bytes, const DecodeRequest& request)
{
    return decodeJpeg(bytes, request.hint, request.inks);
}

bool always(Bytes)
{
    return true;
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

// In the order they are tried. BMP and icon come before JPEG and PNG, the
// order pictures have always been told apart in; WebP and HEIF go before the
// icon, whose four bytes 0 0 1 0 also start a HEIF file whose first box is
// 256 bytes long. Their own signatures are long enough that no bitmap or
// icon matches them.
//
// WebP and HEIF cannot be turned: writing them is not done yet, and a turn
// that re-encoded them as another format behind their name would mislead
// every viewer. Nor can an icon, for which there is no writer at all.
constexpr FormatRow kRows[] = {
    {.format = ImageFormat::Bmp,
     .name = "BMP",
     .sniff = looksLikeBmp,
     .probe = probeBmp,
     .decode = decodeBytes<decodeBmp>,
     .decodeRows = decodeBmpRows,
     .readsRowByRow = always,
     .turn = turnBmp},
    {.format = ImageFormat::Webp,
     .name = "WebP",
     .sniff = looksLikeWebp,
     .probe = probeWebp,
     .decode = decodeWebpRequest,
     .readMetadata = readWebpEmbeddedMetadata,
     .scratchPerPixel = webpScratchPerPixel,
     .cannotTurn = Reason::TurnedFormatNotWritable,
     .locationBlocks = webpLocationBlocks,
     .removeLocation = removeWebpLocation},
    {.format = ImageFormat::Heif,
     .name = "HEIF",
     .sniff = looksLikeHeif,
     .probe = probeHeif,
     .decode = decodeBytes<decodeHeif>,
     .readMetadata = readHeifEmbeddedMetadata,
     .scratchPerPixel = heifScratchPerPixel,
     .cannotTurn = Reason::TurnedFormatNotWritable,
     .locationBlocks = heifLocationBlocks,
     .removeLocation = removeHeifLocation},
    {.format = ImageFormat::Ico,
     .name = "ICO",
     .sniff = looksLikeIco,
     .probe = probeIco,
     .decode = decodeBytes<decodeIco>,
     .cannotTurn = Reason::NotTurnableFormat},
    {.format = ImageFormat::Jpeg,
     .name = "JPEG",
     .sniff = looksLikeJpeg,
     .probe = probeJpeg,
     .decode = decodeJpegRequest,
     .readMetadata = readJpegEmbeddedMetadata,
     .turn = turnJpeg,
     .locationBlocks = jpegLocationBlocks,
     .removeLocation = removeJpegLocation},
    {.format = ImageFormat::Png,
     .name = "PNG",
     .sniff = looksLikePng,
     .probe = probePng,
     .decode = decodeBytes<decodePng>,
     .decodeRows = decodePngRows,
     .readsRowByRow = pngReadsRowByRow,
     .readMetadata = readPngEmbeddedMetadata,
     .turn = turnPngPicture,
     .locationBlocks = pngLocationBlocks,
     .removeLocation = removePngLocation},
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
