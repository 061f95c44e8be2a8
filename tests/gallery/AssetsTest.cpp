/*
 * Checks the pictures carried in the program and the files writeStyleSheetAndAssets puts into a
 * gallery. The GIFs are read at fixed offsets: header, global colour table, graphic-control block,
 * image descriptor and trailer. The JPEGs are checked by walking their markers up to the first
 * frame header. The writer is checked by the files it leaves and by the paths it returns as
 * unwritten.
 */
#include "gallery/Assets.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace pf::gallery {
namespace {

using files::testing::TempFolder;

// GIF stores its numbers low byte first; no bounds are checked here, so callers check the size
// first.
int littleEndian16(std::span<const unsigned char> bytes, std::size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8);
}

// JPEG segment lengths and frame sizes are stored high byte first.
int bigEndian16(std::span<const unsigned char> bytes, std::size_t at)
{
    return (bytes[at] << 8) | bytes[at + 1];
}

struct JpegFacts {
    bool jfif = false;
    bool baseline = false; // a SOF0 frame
    int width = 0;
    int height = 0;
    int components = 0;
    int precision = 0;
};

// Walks the markers up to the first frame header (ITU-T T.81, annex B).
JpegFacts readJpegFacts(std::span<const unsigned char> bytes)
{
    JpegFacts facts;
    // Starts after the two-byte start-of-image marker.
    std::size_t at = 2;
    // The walk stops at the end of the bytes or at a byte that does not open a marker; the facts
    // then keep their defaults, which the test's expectations reject.
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const int marker = bytes[at + 1];
        const int length = bigEndian16(bytes, at + 2);
        // A JFIF segment has the five bytes "JFIF" and a zero byte right after its two length
        // bytes.
        if (marker == 0xE0 && at + 9 <= bytes.size())
            facts.jfif = std::string(bytes.begin() + at + 4, bytes.begin() + at + 9) ==
                         std::string("JFIF\0", 5);
        // C0 to CF are frame headers except C4, C8 and CC, which T.81 gives to Huffman tables, a
        // reserved code and arithmetic-coding conditioning.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            facts.baseline = marker == 0xC0;
            // The frame header holds the sample precision, then height, width and the component
            // count, after the two length bytes.
            facts.precision = bytes[at + 4];
            facts.height = bigEndian16(bytes, at + 5);
            facts.width = bigEndian16(bytes, at + 7);
            facts.components = bytes[at + 9];
            break;
        }
        // A segment's length counts its own two length bytes but not the two marker bytes, so the
        // next marker lies 2 + length further on.
        at += 2 + static_cast<std::size_t>(length);
    }
    return facts;
}

TEST(Assets, GifPicturesHaveTheirFormAndSize)
{
    struct Case {
        std::string_view name;
        int width;
        int height;
    };
    const Case cases[] = {{"vor.gif", 65, 25}, {"zurueck.gif", 65, 25}, {"vorsch.gif", 160, 25}};
    const auto pictures = fixedPictures();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(pictures[i].name, c.name);
        const auto bytes = pictures[i].bytes;
        // The picture must be longer than the 13-byte header, the 768-byte table of 256 three-byte
        // colours, the 8-byte control block and the 10-byte image descriptor.
        ASSERT_GT(bytes.size(), 13u + 768u + 8u + 10u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
        EXPECT_EQ(littleEndian16(bytes, 6), c.width);
        EXPECT_EQ(littleEndian16(bytes, 8), c.height);
        EXPECT_EQ(bytes[10], 0xF7); // global table of 256 entries
        // The graphic-control block right after the table: no
        // transparency, delay 0.
        const std::size_t control = 13 + 768;
        // 0x21 opens an extension and 0xF9 marks it as graphic control; byte 3 is its packed
        // field, whose lowest bit flags transparency, and bytes 4 and 5 the delay.
        EXPECT_EQ(bytes[control], 0x21);
        EXPECT_EQ(bytes[control + 1], 0xF9);
        EXPECT_EQ(bytes[control + 3] & 1, 0);
        EXPECT_EQ(littleEndian16(bytes, control + 4), 0);
        // One image the size of the screen.
        const std::size_t image = control + 8;
        // The control block is 8 bytes: introducer, label, size byte, four data bytes and
        // terminator; then the image descriptor starts with ',' and gives left, top, width and
        // height.
        EXPECT_EQ(bytes[image], ',');
        EXPECT_EQ(littleEndian16(bytes, image + 1), 0);
        EXPECT_EQ(littleEndian16(bytes, image + 3), 0);
        EXPECT_EQ(littleEndian16(bytes, image + 5), c.width);
        EXPECT_EQ(littleEndian16(bytes, image + 7), c.height);
        // 0x3B is the GIF trailer, the last byte of the file.
        EXPECT_EQ(bytes.back(), 0x3B);
    }
}

TEST(Assets, JpegPicturesAreBaselineJfif)
{
    struct Case {
        std::string_view what;
        std::span<const unsigned char> bytes;
        int width;
        int height;
    };
    // Index 3 of the carried pictures is hr.jpg, after the three GIFs checked above.
    const Case cases[] = {{"hr.jpg", fixedPictures()[3].bytes, 1, 7},
                          {"page-number background", pageNumberBackground(), 60, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.bytes.size(), 4u);
        // A JPEG starts with the start-of-image marker FFD8 and ends with the end-of-image marker
        // FFD9.
        EXPECT_EQ(bigEndian16(c.bytes, 0), 0xFFD8);
        EXPECT_EQ(bigEndian16(c.bytes, c.bytes.size() - 2), 0xFFD9);
        const JpegFacts facts = readJpegFacts(c.bytes);
        EXPECT_TRUE(facts.jfif);
        EXPECT_TRUE(facts.baseline);
        EXPECT_EQ(facts.precision, 8);
        EXPECT_EQ(facts.components, 3);
        EXPECT_EQ(facts.width, c.width);
        EXPECT_EQ(facts.height, c.height);
    }
}

std::string asText(std::span<const unsigned char> bytes)
{
    return {bytes.begin(), bytes.end()};
}

TEST(Assets, WritesTheFixedPicturesAndTheStyleSheetCopy)
{
    TempFolder temp;
    temp.makeFolder("bilder");
    temp.makeFolder("html");
    const std::string styleSheet = "body { color: #123456; }\r\n";
    // An empty list means every file was written.
    EXPECT_TRUE(writeStyleSheetAndAssets(temp.path(), &styleSheet).empty());
    EXPECT_EQ(temp.read("html/style.css"), styleSheet);
    for (const CarriedPicture& picture : fixedPictures())
        EXPECT_EQ(temp.read("bilder/" + std::string(picture.name)), asText(picture.bytes));

    TempFolder plain;
    plain.makeFolder("bilder");
    plain.makeFolder("html");
    // Without a style sheet no style.css is written, but the carried pictures still are.
    EXPECT_TRUE(writeStyleSheetAndAssets(plain.path(), nullptr).empty());
    EXPECT_FALSE(plain.exists("html/style.css"));
    EXPECT_TRUE(plain.exists("bilder/hr.jpg"));
}

TEST(Assets, ReportsFilesThatCouldNotBeWrittenAndWritesTheRest)
{
    TempFolder temp;
    // The folder blocks only vor.gif; the writer is expected to go on with the rest.
    temp.makeFolder("bilder/vor.gif"); // a folder where a picture belongs
    const std::string styleSheet = "p {}";
    // No "html" folder: the style sheet cannot be written.
    EXPECT_EQ(writeStyleSheetAndAssets(temp.path(), &styleSheet),
              (std::vector<std::string>{temp / "html/style.css", temp / "bilder/vor.gif"}));
    // The unwritten paths come back style sheet first, then the picture, and neither failure
    // stopped the other pictures.
    EXPECT_EQ(temp.read("bilder/zurueck.gif"), asText(fixedPictures()[1].bytes));
    EXPECT_TRUE(temp.exists("bilder/hr.jpg"));
}

} // namespace
} // namespace pf::gallery
