#include "imaging/ImageFormat.h"

#include "common/Reasons.h"
#include "imaging/bmp/Bmp.h"
#include "imaging/bmp/Ico.h"
#include "imaging/heif/HeifCodec.h"
#include "imaging/jpeg/JpegCodec.h"
#include "imaging/png/PngCodec.h"
#include "imaging/webp/WebpCodec.h"

namespace pf::imaging {

namespace {

struct Signature {
    ImageFormat format;
    bool (*matches)(std::span<const std::uint8_t> bytes);
};

// In the order they are tried. BMP and icon come first, as the image store
// has always tried them before its registered decoders; WebP and HEIF go
// before the icon, whose four bytes 0 0 1 0 also start a HEIF file whose
// first box is 256 bytes long. Their own signatures are long enough that no
// bitmap or icon matches them.
constexpr Signature kSignatures[] = {
    {ImageFormat::Bmp, looksLikeBmp},   {ImageFormat::Webp, looksLikeWebp},
    {ImageFormat::Heif, looksLikeHeif}, {ImageFormat::Ico, looksLikeIco},
    {ImageFormat::Jpeg, looksLikeJpeg}, {ImageFormat::Png, looksLikePng},
};

} // namespace

Result<ImageFormat> sniffImageFormat(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return fail(Reason::EmptyFile);
    for (const Signature& signature : kSignatures)
        if (signature.matches(bytes))
            return signature.format;
    return fail(Reason::UnknownPictureFormat);
}

const char* formatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Bmp:
        return "BMP";
    case ImageFormat::Ico:
        return "ICO";
    case ImageFormat::Jpeg:
        return "JPEG";
    case ImageFormat::Png:
        return "PNG";
    case ImageFormat::Webp:
        return "WebP";
    case ImageFormat::Heif:
        return "HEIF";
    }
    return "";
}

} // namespace pf::imaging
