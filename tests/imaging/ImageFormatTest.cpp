/*
 * Checks format sniffing against a table of inputs, from whole encoded files down to a few magic
 * bytes, each paired with the format sniffImageFormat must report, or none. A second test feeds
 * unrecognised bytes to the decoder, the size probe and the image store: the decoder and probe
 * must give the sniffer's own reason, and the store must return handle 0.
 */
#include "imaging/ImageFormat.h"
#include "imaging/Decode.h"
#include "imaging/bmp/Bmp.h"
#include "imaging/store/ImageStore.h"
#include "tests/imaging/Fixtures.h"

#include <gtest/gtest.h>

#include <optional>

namespace pf::imaging {
namespace {

using testing::Bytes;

Bytes riff(const char* form)
{
    // A bare 12-byte RIFF header with a little-endian size of 4 and the four-character form, and
    // no chunks.
    Bytes bytes = {'R', 'I', 'F', 'F', 4, 0, 0, 0};
    bytes.insert(bytes.end(), form, form + 4);
    return bytes;
}

// An ISO BMFF file type box: size, "ftyp", major brand, minor version 0,
// compatible brands.
Bytes ftyp(const char* major, const std::vector<const char*>& compatible)
{
    // Size is 16 header bytes plus 4 per compatible brand, stored in the low two bytes of the
    // big-endian size field. With 60 brands that is 256, written as 00 00 01 00, the same start as
    // an icon header.
    const std::size_t size = 16 + 4 * compatible.size();
    Bytes bytes = {0, 0, static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
    // The string of four NUL characters supplies the zero minor version.
    for (const char* brand : std::vector<const char*>{"ftyp", major, "\0\0\0\0"})
        bytes.insert(bytes.end(), brand, brand + 4);
    for (const char* brand : compatible)
        bytes.insert(bytes.end(), brand, brand + 4);
    return bytes;
}

TEST(ImageFormat, TheFirstBytesTellTheFormat)
{
    // Icon directory: reserved 0, type 1 and one image, followed by one 16-byte entry, 22 bytes in
    // all.
    const Bytes icoHeader = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 22, 0, 0, 0};
    struct Case {
        const char* reason;
        Bytes bytes;
        std::optional<ImageFormat> expected;
    };
    const Case cases[] = {
        {"a whole bitmap", encodeBmp(Image(2, 2)).value(), ImageFormat::Bmp},
        {"\"BM\" alone is a (broken) bitmap", {'B', 'M'}, ImageFormat::Bmp},
        {"an icon directory", icoHeader, ImageFormat::Ico},
        {"a JPEG", testing::makeJpeg(testing::gradient(8, 8)), ImageFormat::Jpeg},
        {"a JPEG's start of image alone", {0xFF, 0xD8}, ImageFormat::Jpeg},
        {"a PNG", testing::makePng(1, 1, {7, 7, 7}, {.colourType = 2}), ImageFormat::Png},
        {"a WebP's RIFF header", riff("WEBP"), ImageFormat::Webp},
        {"a RIFF of another form (WAVE) is not one of ours", riff("WAVE"), std::nullopt},
        {"HEIC: ftyp with major brand heic", ftyp("heic", {"mif1", "heic"}), ImageFormat::Heif},
        {"HEIF: mif1 named only as a compatible brand", ftyp("isom", {"iso8", "mif1"}),
         ImageFormat::Heif},
        {"AVIF is HEIF too", ftyp("avif", {"mif1", "miaf"}), ImageFormat::Heif},
        {"an MP4 video has an ftyp but no HEIF brand", ftyp("isom", {"iso2", "mp41"}),
         std::nullopt},
        {"a 256-byte ftyp starts like an icon but is HEIF",
         ftyp("heic", std::vector<const char*>(60, "mif1")), ImageFormat::Heif},
        {"no bytes", {}, std::nullopt},
        {"a GIF is not one of ours", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, std::nullopt},
        {"one byte of a JPEG marker", {0xFF}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const Result<ImageFormat> format = sniffImageFormat(c.bytes);
        // ok() must match whether a format is expected, and the error text is printed on a
        // mismatch. The format itself is compared only when both agree.
        EXPECT_EQ(format.ok(), c.expected.has_value()) << format.error();
        if (format && c.expected) {
            EXPECT_EQ(*format, *c.expected);
        }
    }
}

// The decoder and the header probe fail alike on a file that is no picture
// of a known format, and the image store refuses it.
TEST(ImageFormat, EveryReaderGivesTheSameReasonForAnUnknownFile)
{
    // Both an empty input and a GIF header are unknown formats. For the store, refusal shows as
    // handle 0.
    for (const Bytes& bytes : {Bytes{}, Bytes{'G', 'I', 'F', '8', '9', 'a'}}) {
        const std::string reason = sniffImageFormat(bytes).error();
        ASSERT_FALSE(reason.empty());
        EXPECT_EQ(decodeImage(bytes).error(), reason);
        EXPECT_EQ(probeImageSize(bytes).error(), reason);
        ImageStore store;
        EXPECT_EQ(store.loadImageData(0, bytes), 0);
    }
}

} // namespace
} // namespace pf::imaging
