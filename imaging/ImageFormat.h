#pragma once
// Which format a picture file's bytes are in, judged by their first bytes.
// decodeImage, probeImageSize, the image store and the picture turner all ask
// the same table of formats (FormatTable.h), so they agree on what a file is
// and fail with the same reasons.
//
// A new format adds its enumerator here and its row to the format table.

#include "common/Result.h"

#include <cstdint>
#include <span>

namespace pf::imaging {

enum class ImageFormat { Bmp, Ico, Jpeg, Png, Webp, Heif };

// The format of bytes, tried in the order BMP ("BM"), WebP, HEIF, icon,
// JPEG, PNG. Fails with Reason::EmptyFile for no bytes and with
// Reason::UnknownPictureFormat for bytes no signature matches. Only the
// signature is checked: the rest of the file may still be broken.
Result<ImageFormat> sniffImageFormat(std::span<const std::uint8_t> bytes);

// "BMP", "ICO", "JPEG", "PNG", "WebP", "HEIF".
const char* formatName(ImageFormat format);

} // namespace pf::imaging
