/*
 * Checks lossless quarter turns of JPEG files and the carrying of metadata segments into a
 * re-encoded file. Small helpers build an APP1 EXIF segment with a chosen byte order and
 * orientation, build generic marker segments, splice segments in right after the SOI and APP0 the
 * encoder writes, and read the orientation back by scanning bytes. The tests cover
 * turnJpegLosslessly on whole and partial MCU grids, with its error cases and its handling of
 * orientation and comments. They also cover readJpegMetadata, which selects the segments kept, and
 * insertJpegMetadata, which places them into a newly encoded file.
 */
#include "imaging/jpeg/JpegTransform.h"
#include "imaging/Decode.h"
#include "imaging/Orientation.h"
#include "imaging/jpeg/JpegCodec.h"
#include "tests/imaging/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pf::imaging {
namespace {

using testing::Bytes;

// An APP1 EXIF segment whose IFD0 holds a make tag and the orientation.
Bytes exifSegment(bool littleEndian, int orientation)
{
    // Appends a 16-bit value in the byte order the segment declares; u32 below is two of these,
    // high half first for big endian.
    auto u16 = [&](Bytes& out, unsigned value) {
        if (littleEndian)
            out.insert(out.end(),
                       {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
        else
            out.insert(out.end(),
                       {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
    };
    auto u32 = [&](Bytes& out, std::uint32_t value) {
        if (littleEndian) {
            u16(out, value & 0xFFFF);
            u16(out, value >> 16);
        } else {
            u16(out, value >> 16);
            u16(out, value & 0xFFFF);
        }
    };
    Bytes tiff;
    // The TIFF header: a byte-order mark, the number 42, then offset 8 for IFD0, which begins
    // right after these eight bytes.
    tiff.insert(tiff.end(), littleEndian ? std::initializer_list<std::uint8_t>{'I', 'I'}
                                         : std::initializer_list<std::uint8_t>{'M', 'M'});
    u16(tiff, 42);
    u32(tiff, 8);
    u16(tiff, 2);      // entries
    u16(tiff, 0x010F); // make, ASCII, 4 bytes inline
    // Each IFD entry is 12 bytes: tag, type, count, then a 4-byte value field, which the four make
    // bytes fill exactly.
    u16(tiff, 2);
    u32(tiff, 4);
    tiff.insert(tiff.end(), {'P', 'F', '1', 0});
    u16(tiff, 0x0112); // orientation, SHORT, 1
    u16(tiff, 3);
    u32(tiff, 1);
    // A SHORT sits in the first two bytes of the value field and is padded with two zeros to keep
    // the entry at 12 bytes.
    u16(tiff, static_cast<unsigned>(orientation));
    u16(tiff, 0);
    u32(tiff, 0); // no next IFD
    Bytes segment;
    segment.reserve(10 + tiff.size());
    // Marker, two placeholder length bytes and the six-byte EXIF identifier; the explicit length
    // keeps the embedded NULs.
    const std::string header("\xFF\xE1\0\0Exif\0\0", 10);
    segment.insert(segment.end(), header.begin(), header.end());
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    // The length counts itself but not the marker: 10 header bytes plus 38 bytes of TIFF data make
    // 48, so 46 is stored.
    const std::size_t length = segment.size() - 2;
    segment[2] = static_cast<std::uint8_t>(length >> 8);
    segment[3] = static_cast<std::uint8_t>(length);
    return segment;
}

Bytes segmentOf(std::uint8_t marker, const std::string& payload)
{
    Bytes segment;
    segment.reserve(4 + payload.size());
    segment.push_back(0xFF);
    segment.push_back(marker);
    // Big-endian length of the payload plus the two length bytes.
    segment.push_back(static_cast<std::uint8_t>((payload.size() + 2) >> 8));
    segment.push_back(static_cast<std::uint8_t>(payload.size() + 2));
    segment.insert(segment.end(), payload.begin(), payload.end());
    return segment;
}

// Inserts segments right after the JFIF header of an encoded JPEG.
Bytes withSegments(const Bytes& jpeg, const std::vector<Bytes>& segments)
{
    // Offset 20 assumes the input starts with SOI and an 18-byte APP0; the new segments go between
    // that and the rest.
    Bytes out(jpeg.begin(), jpeg.begin() + 20); // SOI + 18-byte APP0
    for (const Bytes& segment : segments)
        out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + 20, jpeg.end());
    return out;
}

// The orientation value of the first EXIF segment, or -1.
int orientationOf(const Bytes& jpeg)
{
    // -1 also covers files that readJpegMetadata refuses.
    Result<JpegMetadata> metadata = readJpegMetadata(jpeg);
    if (!metadata)
        return -1;
    for (const Bytes& segment : metadata->segments) {
        // Only APP1 segments count; byte 1 is the marker code after FF.
        if (segment[1] != 0xE1)
            continue;
        // Byte 10 is the first byte of the TIFF header, after the marker, the length and the
        // six-byte identifier; 'I' means little endian.
        const bool little = segment[10] == 'I';
        // Looks for tag 0x0112 by its bytes in the file's order; the value field starts 8 bytes
        // into an entry, so a SHORT's low byte is at +8 for little endian and +9 for big endian.
        for (std::size_t i = 10; i + 12 <= segment.size(); ++i) {
            const bool tag = little ? (segment[i] == 0x12 && segment[i + 1] == 0x01)
                                    : (segment[i] == 0x01 && segment[i + 1] == 0x12);
            if (tag)
                return little ? segment[i + 8] : segment[i + 9];
        }
    }
    return -1;
}

TEST(JpegTransform, TurnsWholeBlockPicturesLosslessly)
{
    // 48 x 32 is a whole number of 16-pixel MCUs, so every quarter turn can move all blocks.
    const Image picture = testing::gradient(48, 32);
    const Bytes jpeg = encodeJpeg(picture, 9).value();
    const Image decoded = decodeImage(jpeg).value();
    // -90 is expected to behave like 270.
    for (int angle : {90, 180, 270, -90}) {
        SCOPED_TRACE(angle);
        Result<LosslessTurn> turned = turnJpegLosslessly(jpeg, angle);
        ASSERT_TRUE(turned) << turned.error();
        ASSERT_EQ(turned->outcome, LosslessTurnOutcome::Turned);
        const Image result = decodeImage(turned->bytes).value();
        // The same coefficients, moved: only chroma upsampling may differ.
        EXPECT_LE(testing::maxDifference(result, transformImage(decoded, turnBy(angle))), 6);
    }
    // Four quarter turns give back the very same scan data.
    Bytes around = jpeg;
    // Quarter turns compose: after four, the decode must be pixel-identical to the original, not
    // just close.
    for (int i = 0; i < 4; ++i)
        around = turnJpegLosslessly(around, 90).value().bytes;
    EXPECT_TRUE(decodeImage(around).value().samePixels(decoded));
}

TEST(JpegTransform, ReportsWhenPartialBlocksWouldMove)
{
    // 48 wide (three 16-pixel MCUs), 30 high (a partial MCU row at the bottom).
    const Bytes jpeg = encodeJpeg(testing::gradient(48, 30), 9).value();
    struct Case {
        int angle;
        LosslessTurnOutcome outcome;
    };
    // A 90-degree turn puts the partial bottom row on the left and 180 puts it on top; only 270
    // moves it to the right edge, where partial blocks are allowed.
    for (const Case& test :
         {Case{90, LosslessTurnOutcome::NotPerfect}, Case{180, LosslessTurnOutcome::NotPerfect},
          Case{270, LosslessTurnOutcome::Turned}}) {
        SCOPED_TRACE(test.angle);
        Result<LosslessTurn> turned = turnJpegLosslessly(jpeg, test.angle);
        ASSERT_TRUE(turned) << turned.error();
        EXPECT_EQ(turned->outcome, test.outcome);
        // NotPerfect comes with no bytes, and Turned always with some.
        EXPECT_EQ(turned->bytes.empty(), test.outcome == LosslessTurnOutcome::NotPerfect);
    }
    // 45 is not a quarter turn, and bytes that are not a JPEG or that end inside the header are
    // errors rather than outcomes.
    EXPECT_FALSE(turnJpegLosslessly(jpeg, 45));
    EXPECT_FALSE(turnJpegLosslessly(Bytes{'B', 'M', 0, 0}, 90));
    EXPECT_FALSE(turnJpegLosslessly(Bytes(jpeg.begin(), jpeg.begin() + 30), 90));
}

TEST(JpegTransform, TurnKeepsMarkersAndResetsOrientation)
{
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        // An EXIF segment with orientation 6 and a comment segment are spliced in, once for each
        // byte order.
        const Bytes jpeg = withSegments(encodeJpeg(testing::gradient(32, 32), 8).value(),
                                        {exifSegment(little, 6), segmentOf(0xFE, "made here")});
        ASSERT_EQ(orientationOf(jpeg), 6);
        Result<LosslessTurn> turned = turnJpegLosslessly(jpeg, 90);
        ASSERT_TRUE(turned) << turned.error();
        // The turned file reports orientation 1 in either byte order, and the comment text is
        // still somewhere in it.
        EXPECT_EQ(orientationOf(turned->bytes), 1);
        const Bytes& out = turned->bytes;
        const std::string comment = "made here";
        EXPECT_NE(std::search(out.begin(), out.end(), comment.begin(), comment.end()), out.end());
    }
}

TEST(JpegTransform, MetadataMovesIntoAReencodedFile)
{
    // ICC payload: the 12-byte identifier with its NUL, a sequence number, the total count, then
    // the data, 23 bytes in all; the length is given because of the embedded NUL.
    const Bytes icc1 = segmentOf(0xE2, std::string("ICC_PROFILE\0\x01\x02profile-a", 23));
    const Bytes icc2 = segmentOf(0xE2, std::string("ICC_PROFILE\0\x02\x02profile-b", 23));
    const Bytes other = segmentOf(0xE5, "vendor data");
    const Bytes xmp = segmentOf(0xE1, "http://ns.adobe.com/xap/1.0/");
    const Bytes comment = segmentOf(0xFE, "a comment");
    // Six segments go in; the APP5 block and the XMP APP1 are not expected back below.
    const Bytes source = withSegments(encodeJpeg(testing::gradient(40, 24), 9).value(),
                                      {exifSegment(true, 8), icc1, other, xmp, icc2, comment});

    Result<JpegMetadata> metadata = readJpegMetadata(source);
    ASSERT_TRUE(metadata) << metadata.error();
    // Four are kept, checked by index: EXIF first, then the ICC chunks in order, then the comment.
    ASSERT_EQ(metadata->segments.size(), 4u);
    EXPECT_EQ(metadata->segments[1], icc1);
    EXPECT_EQ(metadata->segments[2], icc2);
    EXPECT_EQ(metadata->segments[3], comment);

    const Image turned = transformImage(decodeImage(source).value(), turnBy(90));
    const Bytes encoded = encodeJpeg(turned, 10).value();
    Result<Bytes> combined = insertJpegMetadata(encoded, *metadata);
    ASSERT_TRUE(combined) << combined.error();
    // The source said 8; the combined file reports 1, matching pixels that were turned before
    // encoding.
    EXPECT_EQ(orientationOf(*combined), 1);
    // The size grows by exactly the four segments, with segments[0] counted at the size it was
    // read with.
    EXPECT_EQ(combined->size(), encoded.size() + metadata->segments[0].size() + icc1.size() +
                                    icc2.size() + comment.size());
    // JFIF stays first; the picture is untouched.
    EXPECT_TRUE(std::equal(encoded.begin(), encoded.begin() + 20, combined->begin()));
    EXPECT_TRUE(decodeImage(*combined).value().samePixels(decodeImage(encoded).value()));
    Result<JpegMetadata> again = readJpegMetadata(*combined);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->segments.size(), 4u);

    // An APP1 whose length of 0x4000 runs far past the single byte that follows is an error.
    EXPECT_FALSE(readJpegMetadata(Bytes{0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0x00, 1}));
    // The encoder's own output holds none of the kinds of segment that are kept.
    EXPECT_TRUE(readJpegMetadata(encoded).value().empty());
}

} // namespace
} // namespace pf::imaging
