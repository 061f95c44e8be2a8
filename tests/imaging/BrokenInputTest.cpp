/*
 * Builds a table of damaged, truncated and oversized image files (JPEG, PNG, BMP, icon and
 * animated WebP) by patching header bytes of freshly encoded pictures, and checks that decodeImage
 * and probeImageSize handle each one. The byte helpers locate JPEG markers and PNG or RIFF chunks,
 * then overwrite fields in place; brokenCases combines them into BrokenCase rows, and the first
 * test runs every row through decode and probe. The second test calls detail::checkSize directly
 * for the memory limit.
 */
#include "imaging/Decode.h"
#include "imaging/bmp/Bmp.h"
#include "imaging/detail/Allocate.h"
#include "imaging/jpeg/JpegCodec.h"
#include "tests/imaging/Fixtures.h"
#include "tests/support/EncodedByTools.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace pf::imaging {
namespace {

using testing::Bytes;

// Fails needs a failed Result with a non-empty message; Decodes needs success; EitherWay leaves
// only the check that any decoded picture has a positive width and height.
enum class Expect { Fails, Decodes, EitherWay };

enum class Probe { MayAnswer, Refuses };

struct BrokenCase {
    std::string name;
    Bytes bytes;
    Expect expect;
    // Empty means the message text is not checked.
    std::string reasonContains = {};
    // Refuses: the headers alone show the fault, so the size probe refuses
    // the file as well, for the same reason.
    Probe probe = Probe::MayAnswer;
};

// Clamps the length to the file size, so a prefix longer than the file returns all of it;
// prefix(jpeg, 2) keeps only the start marker.
Bytes prefix(const Bytes& bytes, std::size_t length)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(std::min(length, bytes.size())));
}

// Returns the offset of the first 0xFF byte followed by marker, or bytes.size() when there is
// none.
std::size_t findMarker(const Bytes& bytes, std::uint8_t marker)
{
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == marker)
            return i;
    return bytes.size();
}

std::size_t findChunk(const Bytes& bytes, const char* type)
{
    // The search starts at 8, past the PNG signature. It returns the offset four bytes before the
    // type, which is a PNG chunk's start. In a RIFF file the first VP8X match is at 12, so the
    // result is 8.
    for (std::size_t i = 8; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, type, 4) == 0)
            return i - 4; // the chunk's length field
    return bytes.size();
}

// Writes the value big-endian, most significant byte first.
void putBig32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A PNG whose IHDR declares another size, with a correct CRC.
Bytes pngWithSize(Bytes png, std::uint32_t width, std::uint32_t height)
{
    // IHDR layout: length at 8, type at 12, width at 16, height at 20, five one-byte fields at 24
    // to 28, CRC at 29. The CRC covers the type and the 13 data bytes, which is 17 bytes from
    // offset 12.
    putBig32(png, 16, width);
    putBig32(png, 20, height);
    putBig32(png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

// SOF0 layout after its FF C0 marker: a two-byte length, one precision byte, then height and
// width, big-endian. Values above 65535 lose their high bits.
Bytes jpegWithFrame(Bytes jpeg, int precision, int width, int height)
{
    const std::size_t frame = findMarker(jpeg, 0xC0);
    jpeg[frame + 4] = static_cast<std::uint8_t>(precision);
    jpeg[frame + 5] = static_cast<std::uint8_t>(height >> 8);
    jpeg[frame + 6] = static_cast<std::uint8_t>(height);
    jpeg[frame + 7] = static_cast<std::uint8_t>(width >> 8);
    jpeg[frame + 8] = static_cast<std::uint8_t>(width);
    return jpeg;
}

std::vector<BrokenCase> brokenCases()
{
    const Image picture = testing::gradient(64, 48);
    const Bytes jpeg = encodeJpeg(picture, 8).value();
    const Bytes png =
        testing::makePng(16, 16, std::vector<int>(16 * 16 * 3, 100), {.colourType = 2});
    const Bytes bmp = encodeBmp(picture).value();
    // A three-component SOS segment is 2 marker bytes plus a 12-byte body, so scan + 14 is the
    // first byte of entropy-coded data.
    const std::size_t scan = findMarker(jpeg, 0xDA);

    std::vector<BrokenCase> cases = {
        {"zero bytes", {}, Expect::Fails, "leer"},
        {"text file", {'h', 'e', 'l', 'l', 'o', '\n'}, Expect::Fails, "Kein Bild"},
        {"one byte", {0xFF}, Expect::Fails},
        {"JPEG start marker only", prefix(jpeg, 2), Expect::Fails},
        {"JPEG cut inside the tables", prefix(jpeg, 40), Expect::Fails},
        {"JPEG cut in the frame header", prefix(jpeg, findMarker(jpeg, 0xC0) + 6), Expect::Fails},
        {"JPEG cut right after the scan header", prefix(jpeg, scan + 14), Expect::Decodes},
        {"JPEG cut in the middle of the scan", prefix(jpeg, (scan + jpeg.size()) / 2),
         Expect::Decodes},
        {"JPEG without its end marker", prefix(jpeg, jpeg.size() - 2), Expect::Decodes},
        {"12-bit JPEG", jpegWithFrame(jpeg, 12, 64, 48), Expect::Fails, "12 Bit"},
        {"JPEG of width 0", jpegWithFrame(jpeg, 8, 0, 48), Expect::Fails},
        {"JPEG of height 0", jpegWithFrame(jpeg, 8, 64, 0), Expect::Fails},
        {"JPEG wider than 32767", jpegWithFrame(jpeg, 8, 40000, 48), Expect::Fails, "32767"},
        {"JPEG of 65535 x 65535", jpegWithFrame(jpeg, 8, 65535, 65535), Expect::Fails},
        {"PNG signature only", prefix(png, 8), Expect::Fails},
        {"PNG cut in the header", prefix(png, 20), Expect::Fails},
        {"PNG cut in the pixel data", prefix(png, png.size() - 20), Expect::Fails},
        {"PNG without its end chunk", prefix(png, png.size() - 12), Expect::Decodes},
        {"PNG of width 0", pngWithSize(png, 0, 16), Expect::Fails},
        {"PNG taller than 32767", pngWithSize(png, 16, 40000), Expect::Fails, "32767",
         Probe::Refuses},
        {"PNG of 2^31 - 1 square", pngWithSize(png, 0x7FFFFFFF, 0x7FFFFFFF), Expect::Fails},
        {"BMP cut in the file header", prefix(bmp, 10), Expect::Fails},
        {"BMP cut in the info header", prefix(bmp, 30), Expect::Fails},
        {"BMP headers only", prefix(bmp, 54), Expect::Fails},
        {"BMP cut in the pixels", prefix(bmp, bmp.size() / 2), Expect::Fails, "unvollständig"},
    };

    // Overwrites the entropy data and keeps the final two bytes, the end marker. Because 37 is
    // odd, i * 37 passes through every byte value, 0xFF included.
    Bytes garbage = jpeg;
    for (std::size_t i = scan + 14; i < garbage.size() - 2; ++i)
        garbage[i] = static_cast<std::uint8_t>(i * 37);
    cases.push_back({"JPEG with garbage after the scan header", garbage, Expect::EitherWay});

    Bytes pngGarbage = png;
    // IDAT data starts at data + 8. Everything from there to the end is overwritten, including
    // every later CRC and IEND.
    const std::size_t data = findChunk(png, "IDAT");
    for (std::size_t i = data + 8; i < pngGarbage.size(); ++i)
        pngGarbage[i] = static_cast<std::uint8_t>(i * 37);
    cases.push_back({"PNG with garbage after the header", pngGarbage, Expect::Fails});

    Bytes badCrc = png;
    // The IDAT length is read big-endian, so data + 8 + dataLength is the first byte of that
    // chunk's CRC. Flipping its low bit leaves only the CRC wrong.
    const std::uint32_t dataLength = (std::uint32_t{png[data]} << 24) | (png[data + 1] << 16) |
                                     (png[data + 2] << 8) | png[data + 3];
    badCrc[data + 8 + dataLength] ^= 0x01;
    cases.push_back({"PNG with a bad CRC", badCrc, Expect::Fails, "CRC"});

    Bytes offsetPastEnd = bmp;
    // Bytes 10 to 13 hold the little-endian pixel-data offset. With byte 13 left at 0, the offset
    // becomes 0xFFFFFF, far beyond this small file.
    offsetPastEnd[10] = 0xFF;
    offsetPastEnd[11] = 0xFF;
    offsetPastEnd[12] = 0xFF;
    cases.push_back(
        {"BMP pixel offset past the end", offsetPastEnd, Expect::Fails, "hinter dem Ende"});

    Bytes bmpGarbage = bmp;
    for (std::size_t i = 54; i < bmpGarbage.size(); ++i)
        bmpGarbage[i] = static_cast<std::uint8_t>(i * 37);
    cases.push_back({"BMP with garbage pixels", bmpGarbage, Expect::Decodes});

    // Writes width at 18 and height at 22 of the info header, little-endian, as two's complement
    // for negative values.
    auto bmpSized = [&](std::int32_t width, std::int32_t height) {
        Bytes out = bmp;
        for (int i = 0; i < 4; ++i) {
            out[18 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(width >> (8 * i));
            out[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(height >> (8 * i));
        }
        return out;
    };
    cases.push_back({"BMP of width 0", bmpSized(0, 48), Expect::Fails});
    cases.push_back({"BMP of negative width", bmpSized(-5, 48), Expect::Fails});
    cases.push_back({"BMP of height INT_MIN", bmpSized(64, INT32_MIN), Expect::Fails});
    cases.push_back(
        {"BMP taller than 32767", bmpSized(64, 40000), Expect::Fails, "32767", Probe::Refuses});
    cases.push_back({"BMP of 32767 square without the pixels", bmpSized(32767, 32767),
                     Expect::Fails, "unvollständig"});

    // RLE8 that declares a large picture but runs out of data.
    Bytes rle = prefix(bmp, 54);
    // Byte 28 sets 8 bits per pixel and byte 30 sets compression 1 (RLE8). The 1024-byte palette
    // holds 256 four-byte entries.
    rle[28] = 8;
    rle[30] = 1;
    rle.insert(rle.end(), 1024, 0); // palette
    // The new pixel offset is 54 + 1024 = 1078, stored as 54 then 4 in bytes 10 and 11.
    rle[10] = static_cast<std::uint8_t>(rle.size());
    rle[11] = static_cast<std::uint8_t>(rle.size() >> 8);
    // A run of 5 pixels of index 1, an end-of-line escape (0, 0), then a lone 3; no end-of-bitmap
    // escape follows.
    rle.insert(rle.end(), {5, 1, 0, 0, 3});
    cases.push_back({"RLE8 without its end marker", rle, Expect::Fails, "Endmarke"});

    // An icon directory with one 16 x 16, 32-bit entry whose size field is 65535 and whose offset
    // is 22. The image would start exactly at this 22-byte file's end and run 65535 bytes past it.
    const Bytes icon = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 0xFF, 0xFF, 0, 0, 22, 0, 0, 0};
    cases.push_back({"icon whose image runs past the end", icon, Expect::Fails});
    Bytes iconFar = icon;
    // Bytes 18 and 19 raise the offset to 65535, which lies wholly outside the file.
    iconFar[18] = 0xFF;
    iconFar[19] = 0xFF;
    cases.push_back({"icon whose image lies past the end", iconFar, Expect::Fails});

    // An animation's canvas (VP8X: its width and height less one, 24 bits
    // each) declares more than the frames hold.
    Bytes animation =
        pf::testing::animatedWebpFrom({testing::makePng(testing::filled(4, 4, {255, 0, 0})),
                                       testing::makePng(testing::filled(4, 4, {0, 0, 255}))});
    const std::size_t canvas = findChunk(animation, "VP8X");
    // Guards against a missing VP8X: findChunk then returns the size and the test fails. canvas +
    // 19 to 21 is the height-less-one field, written as 39999, little-endian.
    if (canvas + 22 <= animation.size()) {
        constexpr std::uint32_t kTaller = 40000 - 1;
        for (std::size_t i = 0; i < 3; ++i)
            animation[canvas + 19 + i] = static_cast<std::uint8_t>(kTaller >> (8 * i));
    }
    cases.push_back({"animated WebP whose canvas is taller than 32767", animation, Expect::Fails,
                     "32767", Probe::Refuses});
    return cases;
}

TEST(BrokenInput, EveryDecoderFailsCleanly)
{
    for (const BrokenCase& test : brokenCases()) {
        SCOPED_TRACE(test.name);
        // Every case is decoded with the same 100 x 100 size hint.
        Result<Image> decoded = decodeImage(test.bytes, SizeHint{100, 100});
        if (test.expect == Expect::Fails) {
            ASSERT_FALSE(decoded);
            EXPECT_FALSE(decoded.error().empty());
            if (!test.reasonContains.empty()) {
                EXPECT_NE(decoded.error().find(test.reasonContains), std::string::npos)
                    << decoded.error();
            }
        } else if (test.expect == Expect::Decodes) {
            ASSERT_TRUE(decoded) << decoded.error();
        }
        if (decoded) {
            EXPECT_GT(decoded->width(), 0);
            EXPECT_GT(decoded->height(), 0);
        }
        // Probing never reads out of bounds either.
        const Result<ImageSize> probed = probeImageSize(test.bytes);
        if (test.probe == Probe::Refuses) {
            ASSERT_FALSE(probed);
            EXPECT_EQ(probed.error(), decoded.error());
        }
    }
}

TEST(BrokenInput, SizesBeyondMemoryAreRefusedBeforeAllocation)
{
    // 30000 x 30000 is 900 million pixels, over the 100 MiB (104857600-byte) limit even at one
    // byte each.
    const Status small = detail::checkSize(30000, 30000, "JPEG", 100u << 20);
    ASSERT_FALSE(small);
    EXPECT_NE(small.error().find("passt nicht in den Speicher"), std::string::npos);
    // 3000 x 3000 is 9 million pixels, which fits under the same limit at up to 11 bytes each.
    EXPECT_TRUE(detail::checkSize(3000, 3000, "JPEG", 100u << 20));
    // With the default limit, a width of 32768 is still refused, matching the 32767 bound in the
    // cases above.
    EXPECT_FALSE(detail::checkSize(32768, 1, "JPEG"));
}

} // namespace
} // namespace pf::imaging
