/*
 * Checks PNG decoding in three ways: each colour type and bit depth comes out as 8-bit RGB, an
 * interlaced picture decodes whole and probes to its size, and chunks whose length field claims
 * far more bytes than the file holds fail without making memory grow. `withChunk` builds those
 * chunks by splicing them in right after IHDR. Each memory case runs in a forked child. The child
 * caps its own address space, measures its virtual memory from /proc/self/status around one read,
 * and reports the outcome only through its exit code, which the parent then checks.
 */
#include "imaging/Decode.h"
#include "imaging/png/PngCodec.h"
#include "imaging/png/PngTurn.h"
#include "tests/imaging/Fixtures.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pf::imaging {
namespace {

using testing::Bytes;

struct PngCase {
    const char* name;
    testing::PngOptions options;
    std::vector<int> samples;  // a 2 x 2 picture
    std::vector<Rgb> expected; // top-left, top-right, bottom-left, bottom-right
};

TEST(Png, EveryColourTypeAndDepthLoadsAsEightBitRgb)
{
    const std::vector<std::uint8_t> palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    // Depths below 8 are scaled to the full byte: grey 1 value 1 becomes 255, grey 2 value 1
    // becomes 255/3 = 85, and grey 4 value 5 becomes 5·17 = 85. Sixteen-bit samples keep their
    // high byte, so 0x1234 gives 0x12. Alpha and tRNS values never change the colour.
    const PngCase cases[] = {
        {"RGB 8",
         {.colourType = PNG_COLOR_TYPE_RGB},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}},
        {"RGB 16, reduced to the high byte",
         {.colourType = PNG_COLOR_TYPE_RGB, .bitDepth = 16},
         {0x1234, 0xFF00, 0x00FF, 0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF},
         {{0x12, 0xFF, 0x00}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}}},
        {"RGBA, alpha dropped not blended",
         {.colourType = PNG_COLOR_TYPE_RGB_ALPHA},
         {10, 20, 30, 0, 40, 50, 60, 255, 70, 80, 90, 128, 1, 2, 3, 0},
         {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}}},
        {"grey 1",
         {.colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 1},
         {1, 0, 0, 1},
         {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}}},
        {"grey 2",
         {.colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 2},
         {0, 1, 2, 3},
         {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
        {"grey 4",
         {.colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 4},
         {0, 5, 10, 15},
         {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
        {"grey 8 with a transparent value",
         {.colourType = PNG_COLOR_TYPE_GRAY, .transparency = {7}},
         {7, 8, 9, 10},
         {{7, 7, 7}, {8, 8, 8}, {9, 9, 9}, {10, 10, 10}}},
        {"grey 16",
         {.colourType = PNG_COLOR_TYPE_GRAY, .bitDepth = 16},
         {0xAB00, 0x0100, 0, 0xFFFF},
         {{0xAB, 0xAB, 0xAB}, {1, 1, 1}, {0, 0, 0}, {255, 255, 255}}},
        {"grey with alpha",
         {.colourType = PNG_COLOR_TYPE_GRAY_ALPHA},
         {50, 0, 60, 255, 70, 10, 80, 20},
         {{50, 50, 50}, {60, 60, 60}, {70, 70, 70}, {80, 80, 80}}},
        {"palette 8 with transparency",
         {.colourType = PNG_COLOR_TYPE_PALETTE, .palette = palette, .transparency = {0, 255}},
         {0, 1, 2, 3},
         {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}}},
        {"palette 2",
         {.colourType = PNG_COLOR_TYPE_PALETTE, .bitDepth = 2, .palette = palette},
         {3, 2, 1, 0},
         {{9, 9, 9}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}}},
        {"interlaced RGB",
         {.colourType = PNG_COLOR_TYPE_RGB, .interlaced = true},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}},
    };
    for (const PngCase& test : cases) {
        SCOPED_TRACE(test.name);
        // The samples are raw channel values in row order, so RGB cases give three per pixel and
        // the grey-with-alpha case gives two.
        Result<Image> decoded = decodeImage(testing::makePng(2, 2, test.samples, test.options));
        ASSERT_TRUE(decoded) << decoded.error();
        ASSERT_EQ(decoded->width(), 2);
        ASSERT_EQ(decoded->height(), 2);
        EXPECT_EQ(decoded->pixel(0, 0), test.expected[0]);
        EXPECT_EQ(decoded->pixel(1, 0), test.expected[1]);
        EXPECT_EQ(decoded->pixel(0, 1), test.expected[2]);
        EXPECT_EQ(decoded->pixel(1, 1), test.expected[3]);
    }
}

TEST(Png, InterlacedPictureLoadsCompletely)
{
    // Large enough for all seven Adam7 passes to carry pixels.
    const Image image = testing::distinctPixels(37, 23);
    // One int per stored byte of the image, so the RGB PNG carries exactly the bytes `samePixels`
    // compares against.
    std::vector<int> samples(image.data(), image.data() + image.byteSize());
    Result<Image> decoded = decodeImage(
        testing::makePng(37, 23, samples, {.colourType = PNG_COLOR_TYPE_RGB, .interlaced = true}));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_TRUE(decoded->samePixels(image));
    // Probing uses a second file made from the same samples with default options, checking that
    // the size is read without a full decode.
    Result<ImageSize> size = probeImageSize(testing::makePng(37, 23, samples, {}));
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (ImageSize{37, 23}));
}

// A chunk of `type` whose length field says `declared` and which carries
// `data` (fewer bytes than declared makes a lying chunk), put after IHDR.
Bytes withChunk(Bytes png, const char* type, std::uint32_t declared,
                const std::vector<std::uint8_t>& data)
{
    // The length is written big-endian from the caller's `declared`, not from `data.size()`, so
    // the length field can claim more than follows.
    Bytes chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<std::uint8_t>(declared >> shift));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers the type and data but skips the four length bytes, as PNG defines it. When
    // the declared length matches, as in the 60 MB case, the chunk passes the CRC check.
    const auto crc = static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, chunk.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
    // 33 = 8 signature bytes + IHDR's 4 length + 4 type + 13 data + 4 CRC, so the chunk sits right
    // after IHDR.
    png.insert(png.begin() + 33, chunk.begin(), chunk.end()); // 8 signature + 25 IHDR
    return png;
}

// Returns the number after the first line that starts with `name`, in kilobytes. The last matching
// line wins, and the result is -1 if the file cannot be opened or the field is absent.
long statusField(const char* name)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kilobytes = -1;
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, name, std::strlen(name)) == 0)
            kilobytes = std::atol(line + std::strlen(name));
    if (status)
        std::fclose(status);
    return kilobytes;
}

// Selects the entry point a case drives: `decodePng`, or `turnPng` by 90 degrees.
enum class Reading { Decode, Turn };

TEST(Png, ChunksThatClaimHugeLengthsCostNoMemory)
{
    const Bytes picture = testing::makePng(2, 2, std::vector<int>(12, 90), {});
    // A keyword, its NUL separator and a one-byte text: a well-formed text body that is far
    // shorter than any declared length.
    const std::vector<std::uint8_t> text = {'k', 'e', 'y', 0, 'x'};
    constexpr std::uint32_t k200Mb = 200u << 20;
    // 2^31 - 1, the largest length the PNG format allows.
    constexpr std::uint32_t k2Gb = 0x7FFFFFFF;
    // A valid picture with a 60 MB comment: read, and the comment never stored.
    std::vector<std::uint8_t> longText(60u << 20, 'a');
    // Turns the first three bytes into the keyword "aaa" and its separator, so the 60 MB chunk is
    // a valid tEXt.
    longText[3] = 0;
    struct Case {
        const char* why;
        Bytes file;
        Reading reading;
        bool succeeds;
    };
    const Case cases[] = {
        {"text chunk claiming 2 GB", withChunk(picture, "tEXt", k2Gb, text), Reading::Decode,
         false},
        {"text chunk claiming 200 MB", withChunk(picture, "tEXt", k200Mb, text), Reading::Decode,
         false},
        {"compressed text claiming 200 MB", withChunk(picture, "zTXt", k200Mb, text),
         Reading::Decode, false},
        {"international text claiming 200 MB", withChunk(picture, "iTXt", k200Mb, text),
         Reading::Decode, false},
        {"colour profile claiming 200 MB", withChunk(picture, "iCCP", k200Mb, text),
         Reading::Decode, false},
        {"EXIF block claiming 200 MB", withChunk(picture, "eXIf", k200Mb, text), Reading::Decode,
         false},
        {"private chunk claiming 200 MB", withChunk(picture, "prVt", k200Mb, text), Reading::Decode,
         false},
        {"text chunk claiming 200 MB, turned", withChunk(picture, "tEXt", k200Mb, text),
         Reading::Turn, false},
        {"EXIF block claiming 200 MB, turned", withChunk(picture, "eXIf", k200Mb, text),
         Reading::Turn, false},
        {"private chunk claiming 2 GB, turned", withChunk(picture, "prVt", k2Gb, text),
         Reading::Turn, false},
        {"a true 60 MB comment", withChunk(picture, "tEXt", 60u << 20, longText), Reading::Decode,
         true},
    };
    // Frees the source buffer before forking; each case's file already holds its own copy.
    longText = {};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.why);
        // A separate process per case keeps the address-space limit and any large allocation from
        // outliving the case.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
#ifndef __SANITIZE_ADDRESS__
            // A returning fault costs this child 256 MB at most, not the machine.
            const auto limit = static_cast<rlim_t>(statusField("VmSize:") * 1024 + (256l << 20));
            const rlimit addressSpace{limit, limit};
            // Soft and hard limits are equal, so an allocation past current size + 256 MB fails
            // inside the child. The block is skipped under AddressSanitizer, which reserves large
            // virtual ranges of its own.
            setrlimit(RLIMIT_AS, &addressSpace);
#endif
            // Taking the peak as well means growth counts only above the highest point reached
            // before the read.
            const long before = std::max(statusField("VmSize:"), statusField("VmPeak:"));
            const bool read = test.reading == Reading::Decode ? decodePng(test.file).ok()
                                                              : turnPng(test.file, 90).ok();
            const long grown = statusField("VmPeak:") - before;
            // Exit 2 means the wrong outcome and is checked first; exit 3 means the peak rose by
            // 50·1024 kB = 50 MB or more. `_Exit` ends the child without running atexit handlers
            // or the test framework's teardown.
            std::_Exit(read != test.succeeds ? 2 : grown >= 50 * 1024 ? 3 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal, such as one that crashed, fails here instead of reporting a
        // code.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_NE(WEXITSTATUS(status), 2) << "read " << (test.succeeds ? "failed" : "succeeded");
        EXPECT_NE(WEXITSTATUS(status), 3) << "the peak grew by 50 MB or more";
        // Catches any exit code other than the two named above.
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

} // namespace
} // namespace pf::imaging
