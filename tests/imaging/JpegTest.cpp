/*
 * Checks the JPEG codec through its public calls, building every input in memory from the Fixtures
 * helpers (gradient, distinctPixels, makeJpeg) rather than from files. The first tests cover
 * encode and decode round trips, quality clamping, the header the encoder writes, each colour
 * layout and entropy coding, and truncated input. The rest cover how jpegScaleFor turns a size
 * hint into a DCT scale in eighths, how probing and decoding get past large or malformed markers,
 * and the coefficient-buffer size reported for single- and multi-scan files. The last test shows
 * that a progressive file decoded at 1/8 scale never reads its luma AC scans. The tests share no
 * state and can run in any order.
 */
#include "imaging/Decode.h"
#include "imaging/jpeg/JpegCodec.h"
#include "tests/imaging/Fixtures.h"

#include <gtest/gtest.h>

namespace pf::imaging {
namespace {

using testing::Bytes;

TEST(Jpeg, EncodeThenDecodeStaysClose)
{
    // Neither 67 nor 45 is a multiple of 8, so the round trip also covers partial blocks at the
    // right and bottom edges.
    const Image image = testing::gradient(67, 45);
    Result<Bytes> bytes = encodeJpeg(image, 10);
    ASSERT_TRUE(bytes) << bytes.error();
    Result<Image> decoded = decodeImage(*bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    // 12 per channel is the room left for quantisation loss at quality 10, the top of the clamped
    // range.
    EXPECT_LE(testing::maxDifference(image, *decoded), 12);
}

TEST(Jpeg, QualityIsClampedToZeroToTen)
{
    const Image image = testing::gradient(40, 30);
    // Each call encodes the same 40 x 30 gradient, so any difference in output bytes comes from
    // the quality alone.
    auto encode = [&](int quality) { return encodeJpeg(image, quality).value(); };
    // Out-of-range qualities clamp to the nearest end, so 12 encodes byte for byte like 10 and -3
    // like 0.
    EXPECT_EQ(encode(12), encode(10));
    EXPECT_EQ(encode(-3), encode(0));
    // These two show that the clamp does not flatten everything: a quality inside the range
    // changes the output, and a lower one gives a smaller file.
    EXPECT_NE(encode(7), encode(10));
    EXPECT_LT(encode(1).size(), encode(10).size());
}

TEST(Jpeg, EncoderWritesLibjpegDefaults)
{
    Result<Bytes> bytes = encodeJpeg(testing::gradient(16, 16), 7);
    ASSERT_TRUE(bytes);
    // SOI, then a JFIF 1.01 APP0 with density unit 0 and density 1 x 1.
    const Bytes app0 = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',
                        'F',  0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01};
    // Checked first so that std::equal cannot read past the end of a short output.
    ASSERT_GE(bytes->size(), app0.size());
    EXPECT_TRUE(std::equal(app0.begin(), app0.end(), bytes->begin()));
    // A default-constructed Image has nothing to encode and must give a failed Result rather than
    // empty bytes.
    EXPECT_FALSE(encodeJpeg(Image(), 7));
}

// One decoding case: name is shown by SCOPED_TRACE when an expectation fails, and options go to
// the makeJpeg fixture.
struct ColourCase {
    const char* name;
    testing::JpegOptions options;
};

TEST(Jpeg, DecodesEveryColourLayoutAndCoding)
{
    // A flat colour survives every coding almost exactly, so the expected
    // RGB is known for each layout.
    constexpr int kWidth = 24, kHeight = 16;
    const Rgb expected{200, 100, 50};
    const ColourCase cases[] = {
        {"baseline RGB", {}},
        {"progressive", {.progressive = true}},
        {"arithmetic", {.arithmetic = true}},
        {"Adobe CMYK, inverted inks", {.components = 4, .adobeMarker = true}},
        {"plain CMYK", {.components = 4, .adobeMarker = false}},
    };
    for (const ColourCase& test : cases) {
        SCOPED_TRACE(test.name);
        Bytes samples;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            // CMYK cases store four ink bytes per pixel; the other layouts take the RGB triple
            // directly.
            if (test.options.components == 4) {
                // (255 - ink) * (255 - K) / 255 gives roughly 200, 100, 50;
                // Adobe stores 255 - ink.
                const Bytes ink = {0, 127, 191, 55};
                for (std::uint8_t value : ink)
                    samples.push_back(
                        test.options.adobeMarker ? static_cast<std::uint8_t>(255 - value) : value);
            } else {
                samples.insert(samples.end(), {expected.r, expected.g, expected.b});
            }
        }
        Result<Image> decoded =
            decodeImage(testing::makeJpeg(kWidth, kHeight, samples, test.options));
        ASSERT_TRUE(decoded) << decoded.error();
        ASSERT_EQ(decoded->width(), kWidth);
        // The colour is flat, so any pixel would do; 3 per channel covers colour conversion and
        // rounding.
        const Rgb pixel = decoded->pixel(5, 5);
        EXPECT_NEAR(pixel.r, expected.r, 3);
        EXPECT_NEAR(pixel.g, expected.g, 3);
        EXPECT_NEAR(pixel.b, expected.b, 3);
    }
}

TEST(Jpeg, GreyscaleBecomesEqualChannels)
{
    Bytes samples;
    // A horizontal ramp 0, 16, ..., 240, the same in each of the 8 rows, one byte per pixel for a
    // single-component file.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            samples.push_back(static_cast<std::uint8_t>(x * 16));
    Result<Image> decoded = decodeImage(testing::makeJpeg(16, 8, samples, {.components = 1}));
    ASSERT_TRUE(decoded) << decoded.error();
    for (int x = 0; x < 16; ++x) {
        const Rgb pixel = decoded->pixel(x, 3);
        EXPECT_EQ(pixel.r, pixel.g);
        EXPECT_EQ(pixel.g, pixel.b);
        // Besides equal channels, the grey level must follow the ramp: for example, x = 10 expects
        // about 160, within 4.
        EXPECT_NEAR(pixel.r, x * 16, 4);
    }
}

TEST(Jpeg, TruncatedDataGivesTheWholePicture)
{
    const Image image = testing::gradient(64, 64);
    const Bytes bytes = testing::makeJpeg(image);
    // Keeps the first three quarters of the bytes, so a 4000-byte file is cut to 3000; the
    // multiplication by 3 comes before the division.
    const Bytes half(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * 3 / 4));
    Result<Image> decoded = decodeImage(half);
    // A cut file still decodes to the full 64 x 64 size instead of failing.
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->width(), 64);
    EXPECT_EQ(decoded->height(), 64);
    // The top rows were in the data and decode as before.
    Image top = Image::uninitialised(64, 8);
    std::copy(decoded->data(), decoded->data() + top.byteSize(), top.data());
    Image sourceTop = Image::uninitialised(64, 8);
    std::copy(image.data(), image.data() + sourceTop.byteSize(), sourceTop.data());
    EXPECT_LE(testing::maxDifference(top, sourceTop), 12);
}

TEST(Jpeg, HintPicksTheSmallestScaleThatStaysLargeEnough)
{
    struct Case {
        ImageSize trueSize;
        SizeHint hint;
        int eighths;
        ImageSize decoded;
    };
    // jpegScaleFor picks the smallest n in 1..8 whose output, each side rounded up as ceil(side *
    // n / 8), meets both minimums; a zero minimum sets no limit, and when no n meets them the
    // result is 8. For 4000 x 3000 and a hint of 600 x 450, n = 1 gives 500 wide, which is too
    // small, so n = 2 gives 1000 x 750.
    const Case cases[] = {
        {{4000, 3000}, {400, 300}, 1, {500, 375}},
        {{4000, 3000}, {600, 450}, 2, {1000, 750}},
        {{4000, 3000}, {1100, 0}, 3, {1500, 1125}},
        {{4000, 3000}, {0, 0}, 8, {4000, 3000}}, // no hint: full size
        {{4000, 3000}, {5000, 5000}, 8, {4000, 3000}},
        {{801, 601}, {101, 0}, 1, {101, 76}}, // ceil(801 / 8) = 101
        {{801, 601}, {102, 0}, 2, {201, 151}},
        // 3192 / 8 is 399 exactly, one pixel short of the hint: 2/8, not 1/8
        // and an enlargement.
        {{3192, 2394}, {400, 300}, 2, {798, 599}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.hint.minWidth);
        EXPECT_EQ(jpegScaleFor(test.trueSize, test.hint), test.eighths);
    }
    // The decoder honours it, with libjpeg rounding sides up.
    const Bytes bytes = encodeJpeg(testing::gradient(801, 601), 8).value();
    for (const Case& test : cases) {
        // Only the 801 x 601 cases match this file; the others are checked through the scale
        // calculation alone.
        if (test.trueSize.width != 801)
            continue;
        Result<Image> decoded = decodeJpeg(bytes, test.hint);
        ASSERT_TRUE(decoded) << decoded.error();
        // For example, the 102-wide hint decodes at 2/8 to ceil(1602 / 8) = 201 by ceil(1202 / 8)
        // = 151.
        EXPECT_EQ(decoded->width(), test.decoded.width);
        EXPECT_EQ(decoded->height(), test.decoded.height);
    }
    for (int eighths = 1; eighths <= 8; ++eighths) {
        SCOPED_TRACE(eighths);
        // (801 * n + 7) / 8 is ceil(801 * n / 8), the exact width at n eighths, so each scale is
        // just large enough and must itself be chosen; for n = 3 that is 2410 / 8 = 301.
        const SizeHint hint{(801 * eighths + 7) / 8, 0};
        Result<Image> decoded = decodeJpeg(bytes, hint);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decoded->width(), hint.minWidth);
    }
}

TEST(Jpeg, ProbeReadsTheFrameHeaderBehindOtherMarkers)
{
    Bytes bytes = encodeJpeg(testing::gradient(123, 45), 5).value();
    // A large APP1 block before the frame header.
    Bytes app1 = {0xFF, 0xE1, 0xFF, 0xF0};
    // Marker plus the declared length, so the segment ends exactly where its length says it does;
    // the body is filler.
    app1.resize(2 + 0xFFF0, 0x41);
    // Offset 2 is right behind SOI, ahead of the encoder's APP0 and the frame header.
    bytes.insert(bytes.begin() + 2, app1.begin(), app1.end());
    Result<ImageSize> size = probeImageSize(bytes);
    ASSERT_TRUE(size) << size.error();
    EXPECT_EQ(*size, (ImageSize{123, 45}));
    Result<Image> decoded = decodeImage(bytes);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->width(), 123);

    // A marker length below 2, which libjpeg reads past, does not stop the
    // probe either: both see the same picture.
    const Bytes shortLength = {0xFF, 0xEE, 0x00, 0x01};
    // Again right behind SOI, now ahead of the large APP1.
    bytes.insert(bytes.begin() + 2, shortLength.begin(), shortLength.end());
    Result<ImageSize> probed = probeImageSize(bytes);
    ASSERT_TRUE(probed) << probed.error();
    EXPECT_EQ(*probed, (ImageSize{123, 45}));
    // Only success is checked here, not the decoded size.
    EXPECT_TRUE(decodeImage(bytes));
}

} // namespace
} // namespace pf::imaging

namespace pf::imaging {
namespace {

TEST(Jpeg, CoefficientBufferOnlyForFilesOfSeveralScans)
{
    // 24 x 16 with libjpeg's default 2 x 2 luma sampling: two 16 x 16 MCUs,
    // each 4 luma blocks and one block of each chroma component.
    const Image picture = testing::gradient(24, 16);
    // For the progressive file: 2 MCUs of 4 + 1 + 1 blocks make 12 blocks, each of 64 coefficients
    // at 2 bytes, 1536 bytes in all. The single-scan baseline file needs no buffer.
    struct Case {
        const char* name;
        testing::JpegOptions options;
        std::size_t bytes;
    } const cases[] = {
        {"baseline", {}, 0},
        {"progressive", {.progressive = true}, 12 * 64 * 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Result<std::size_t> buffer =
            jpegCoefficientBufferBytes(testing::makeJpeg(picture, test.options));
        ASSERT_TRUE(buffer) << buffer.error();
        EXPECT_EQ(*buffer, test.bytes);
    }
    Bytes headerOnly = testing::makeJpeg(picture, {.progressive = true});
    // Keeps only SOI and the 18-byte APP0, so there is no frame header to size the buffer from and
    // the call must fail.
    headerOnly.erase(headerOnly.begin() + 20, headerOnly.end());
    EXPECT_FALSE(jpegCoefficientBufferBytes(headerOnly));
}

} // namespace
} // namespace pf::imaging

namespace pf::imaging {
namespace {

// Makes every AC scan of the luma (component id 1) name a Huffman table the
// file never defines, so a decoder that reads such a scan fails.
Bytes withBrokenLumaAcScans(Bytes bytes)
{
    int broken = 0;
    for (std::size_t at = 0; at + 8 < bytes.size(); ++at) {
        // FF DA occurs only as a scan marker: entropy-coded data stuffs
        // every FF with 00.
        if (bytes[at] != 0xFF || bytes[at + 1] != 0xDA)
            continue;
        // SOS layout from the marker: the length at +2, the component count at +4, an id and table
        // byte per component from +5, then the spectral start.
        const std::size_t components = bytes[at + 4];
        const std::size_t spectralStart = bytes[at + 5 + 2 * components];
        // A scan holding only component id 1 with a non-zero spectral start carries only AC
        // coefficients.
        if (components == 1 && bytes[at + 5] == 1 && spectralStart != 0) {
            // The table byte holds the DC table in its high nibble and the AC table in its low
            // one.
            bytes[at + 6] = 0x03; // DC table 0, AC table 3
            ++broken;
        }
    }
    // Fails the calling test when nothing was changed, so a script without separate luma AC scans
    // cannot pass unnoticed.
    EXPECT_GT(broken, 0);
    return bytes;
}

TEST(Jpeg, ProgressiveAtOneEighthReadsOnlyTheScansItsPixelsNeed)
{
    using testing::JpegScan;
    // Every pixel differs from its neighbours, so the AC coefficients are
    // large; the odd size leaves partial blocks at the right and bottom.
    const Image picture = testing::distinctPixels(203, 149);
    // Custom progressive scripts handed to the fixture, one per case named below.
    const std::vector<JpegScan> bands = {
        {{0}, 0, 0, 0, 0},  {{1, 2}, 0, 0, 0, 0}, {{0}, 1, 9, 0, 0},
        {{2}, 1, 63, 0, 0}, {{0}, 10, 63, 0, 0},  {{1}, 1, 63, 0, 0},
    };
    const std::vector<JpegScan> approximated = {
        {{0, 1, 2}, 0, 0, 0, 2}, {{0}, 1, 63, 0, 1}, {{0, 1, 2}, 0, 0, 2, 1}, {{1}, 1, 63, 0, 0},
        {{2}, 1, 63, 0, 0},      {{0}, 1, 63, 1, 0}, {{0, 1, 2}, 0, 0, 1, 0},
    };
    struct Case {
        const char* name;
        testing::JpegOptions options;
    } const cases[] = {
        {"libjpeg's script (jpegtran -progressive), colour at half size (4:2:0): the colour "
         "is decoded 2 x 2 and keeps its AC scans",
         {.progressive = true}},
        {"libjpeg's script, colour at full size (4:4:4)", {.progressive = true, .lumaSampling = 1}},
        {"greyscale", {.components = 1, .progressive = true}},
        {"a script of our own: DC of luma and colour apart, AC in bands, 4:4:4",
         {.scans = bands, .lumaSampling = 1}},
        {"the same script, 4:2:0", {.scans = bands}},
        {"DC sent in three steps of successive approximation, the last after the AC",
         {.scans = approximated, .lumaSampling = 1}},
        {"the same, 4:2:0", {.scans = approximated}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A sequential twin of each case, with the same sampling and components but with
        // progression and any custom script removed.
        testing::JpegOptions baselineOptions = test.options;
        baselineOptions.progressive = false;
        baselineOptions.scans.clear();
        Bytes samples(picture.data(), picture.data() + picture.byteSize());
        // For greyscale, the third byte of each pixel is packed to the front in place; i <= 3 * i
        // + 2, so no byte is read after being overwritten, and the vector is then cut to one byte
        // per pixel.
        if (test.options.components == 1) {
            // The blue channel, the one that changes fastest, as grey.
            for (std::size_t i = 0; i < samples.size() / 3; ++i)
                samples[i] = samples[3 * i + 2];
            samples.resize(samples.size() / 3);
        }
        // The same coefficients in one sequential scan.
        const Bytes baseline = testing::makeJpeg(203, 149, samples, baselineOptions);
        const Bytes progressive =
            withBrokenLumaAcScans(testing::makeJpeg(203, 149, samples, test.options));
        // Shows that the breakage took effect: a full-size decode needs the luma AC scans and
        // fails.
        ASSERT_FALSE(decodeJpeg(progressive)) << "a decoder that reads every scan fails";

        // 26 x 19 is ceil(203 / 8) by ceil(149 / 8), so the hint selects 1/8 scale, one output
        // pixel per block.
        const SizeHint eighth{26, 19};
        Result<Image> expected = decodeJpeg(baseline, eighth);
        ASSERT_TRUE(expected) << expected.error();
        // Succeeds only when the decoder skips the broken luma AC scans at this scale.
        Result<Image> decoded = decodeJpeg(progressive, eighth);
        ASSERT_TRUE(decoded) << decoded.error();
        ASSERT_EQ(decoded->width(), 26);
        ASSERT_EQ(decoded->height(), 19);
        // Equality must be exact: both files carry the same coefficients, so the 1/8 outputs agree
        // byte for byte.
        EXPECT_TRUE(
            std::equal(decoded->data(), decoded->data() + decoded->byteSize(), expected->data()))
            << "largest difference " << testing::maxDifference(*decoded, *expected);
    }
}

} // namespace
} // namespace pf::imaging
