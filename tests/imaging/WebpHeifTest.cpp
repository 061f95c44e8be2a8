// WebP and HEIF files as cwebp, img2webp and heif-enc write them: decoded to
// the pixels they hold, their sizes read without decoding, their metadata
// found, their damage reported in words.

#include "common/Reasons.h"
#include "imaging/Decode.h"
#include "imaging/EmbeddedMetadata.h"
#include "imaging/ImageFormat.h"
#include "imaging/Orientation.h"
#include "imaging/Scale.h"
#include "imaging/TurnedPicture.h"
#include "imaging/detail/Allocate.h"
#include "imaging/heif/HeifCodec.h"
#include "imaging/webp/WebpCodec.h"
#include "tests/imaging/Fixtures.h"
#include "tests/support/EncodedByTools.h"
#include "tests/support/TaggedPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace pf::imaging {
namespace {

using pf::testing::animatedWebpFrom;
using pf::testing::heicFrom;
using pf::testing::webpFrom;
using testing::Bytes;

// The HEIF file with its pixi property (the bits of each channel, which the
// decoder can do without) made into an irot property of the same length: the
// primary picture turned by quarterTurns quarter turns counter-clockwise
// (ISO/IEC 23008-12, 6.5.10). libheif reads the angle from the first byte and
// skips the rest of the box.
Bytes withIrotInPlaceOfPixi(Bytes heic, int quarterTurns)
{
    const Bytes pixi = {'p', 'i', 'x', 'i'};
    const auto found = std::search(heic.begin(), heic.end(), pixi.begin(), pixi.end());
    if (found == heic.end())
        return {};
    const auto at = static_cast<std::size_t>(found - heic.begin());
    const std::size_t size = std::size_t{heic[at - 4]} << 24 | std::size_t{heic[at - 3]} << 16 |
                             std::size_t{heic[at - 2]} << 8 | heic[at - 1];
    std::fill(heic.begin() + static_cast<long>(at + 4),
              heic.begin() + static_cast<long>(at - 4 + size), std::uint8_t{0});
    std::memcpy(heic.data() + at, "irot", 4);
    heic[at + 4] = static_cast<std::uint8_t>(quarterTurns);
    return heic;
}

// Every pixel of a decoded picture against the source as the file says to
// show it, with the codec's tolerance: the formats, lossy and lossless, the
// sizes that do not fill whole blocks, and a HEIF file's own turn.
TEST(WebpHeif, FilesOfTheEncodersDecodeToTheirPixels)
{
    const Image source = testing::gradient(37, 21);
    const Bytes png = testing::makePng(source);
    struct Case {
        const char* reason;
        Bytes file;
        ImageFormat format;
        int tolerance;
        PixelTransform shown = {};
    };
    const Case cases[] = {
        {"lossy WebP", webpFrom(png, "-q 95"), ImageFormat::Webp, 24},
        {"lossless WebP", webpFrom(png, "-lossless"), ImageFormat::Webp, 0},
        {"HEIC with its colour at half size", heicFrom(png, "-q 95"), ImageFormat::Heif, 24},
        {"HEIC with its colour at full size", heicFrom(png, "-q 100 -p chroma=444"),
         ImageFormat::Heif, 8},
        {"HEIC turned a quarter counter-clockwise by its irot property",
         withIrotInPlaceOfPixi(heicFrom(png, "-q 100 -p chroma=444"), 1), ImageFormat::Heif, 8,
         turnBy(270)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ASSERT_FALSE(c.file.empty()) << "the encoder did not run";
        ASSERT_EQ(sniffImageFormat(c.file).value(), c.format);
        const Result<Image> decoded = decodeImage(c.file);
        ASSERT_TRUE(decoded) << decoded.error();
        const Image expected = transformImage(source, c.shown);
        ASSERT_EQ(decoded->width(), expected.width());
        EXPECT_LE(testing::maxDifference(*decoded, expected), c.tolerance);
        EXPECT_EQ(probeImageSize(c.file).value(), (ImageSize{expected.width(), expected.height()}));
    }
}

// Alpha is dropped as PNG drops it: every pixel shows the colour stored under
// it, whatever its alpha.
TEST(WebpHeif, AlphaIsDroppedLikePngs)
{
    std::vector<int> samples;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            samples.insert(samples.end(), {200, 40, 90, x < 4 ? 0 : 128});
    const Bytes png = testing::makePng(8, 8, samples, {.colourType = 6});
    const Image expected = testing::filled(8, 8, {200, 40, 90});
    for (const Bytes& file : {webpFrom(png, "-lossless -exact"), heicFrom(png, "-q 100")}) {
        SCOPED_TRACE(formatName(sniffImageFormat(file).value()));
        const Result<Image> decoded = decodeImage(file);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(decodeImage(png).value().pixel(0, 0), expected.pixel(0, 0));
        EXPECT_LE(testing::maxDifference(*decoded, expected), 6);
    }
}

TEST(WebpHeif, AnAnimatedWebpShowsItsFirstFrame)
{
    const Bytes red = testing::makePng(testing::filled(6, 4, {255, 0, 0}));
    const Bytes blue = testing::makePng(testing::filled(6, 4, {0, 0, 255}));
    const Bytes animation = animatedWebpFrom({red, blue});
    ASSERT_FALSE(animation.empty());
    EXPECT_EQ(probeImageSize(animation).value(), (ImageSize{6, 4}));
    const Result<Image> decoded = decodeImage(animation);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(testing::maxDifference(*decoded, testing::filled(6, 4, {255, 0, 0})), 0);
}

// A WebP's EXIF orientation turns it like a JPEG's. A HEIF file's own
// transformations are applied by libheif; the EXIF block heif-enc copies
// from a JPEG keeps its orientation 6 but does not turn the picture again.
TEST(WebpHeif, OrientationIsTheFilesOwnAndAppliedOnce)
{
    const Image stored = testing::gradient(40, 20);
    const Bytes webp = pf::testing::webpWithExif(webpFrom(testing::makePng(stored), "-lossless"),
                                                 pf::testing::exifBlock(6));
    ASSERT_FALSE(webp.empty());
    EXPECT_EQ(readEmbeddedMetadata(webp).orientation, 6);
    EXPECT_EQ(probeImageSize(webp).value(), (ImageSize{20, 40}));
    const Result<Image> upright = decodeImage(webp);
    ASSERT_TRUE(upright) << upright.error();
    EXPECT_EQ(upright->width(), 20);
    // Orientation 6: the stored top-left corner is shown at the top right.
    EXPECT_EQ(upright->pixel(19, 0), stored.pixel(0, 0));

    const Bytes jpeg = pf::testing::withExif(testing::makeJpeg(stored), pf::testing::exifBlock(6));
    const Bytes heic = heicFrom(jpeg, "-q 95", "in.jpg");
    ASSERT_FALSE(heic.empty());
    const Bytes tag = {0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00};
    ASSERT_NE(std::search(heic.begin(), heic.end(), tag.begin(), tag.end()), heic.end())
        << "heif-enc no longer keeps the EXIF orientation";
    EXPECT_EQ(readEmbeddedMetadata(heic).orientation, 1);
    EXPECT_EQ(probeImageSize(heic).value(), (ImageSize{40, 20}));
    EXPECT_EQ(decodeImage(heic).value().width(), 40);
}

// The profile in a HEIF file's colr box reaches the metadata every format
// hands to the colour conversion, which converts the picture; a file without
// one reports none.
TEST(WebpHeif, AHeifColourProfileIsFoundLikeTheOthers)
{
    const Bytes profile = testing::readBytes("/usr/share/color/icc/colord/SwappedRedAndGreen.icc");
    ASSERT_FALSE(profile.empty());
    const Bytes tagged = pf::testing::withIccProfile(
        testing::makeJpeg(testing::filled(8, 8, {255, 0, 0}), {.lumaSampling = 1, .quality = 100}),
        profile);
    const Bytes heic = heicFrom(tagged, "-q 100", "in.jpg");
    ASSERT_FALSE(heic.empty());
    const EmbeddedMetadata metadata = readEmbeddedMetadata(heic);
    EXPECT_TRUE(metadata.hasIccProfile);
    EXPECT_EQ(metadata.iccProfile, profile);
    // ... and so the conversion to sRGB: the profile swaps red and green.
    const Rgb shown = decodeImage(heic).value().pixel(4, 4);
    EXPECT_LT(shown.r, 40);
    EXPECT_GT(shown.g, 200);

    const EmbeddedMetadata untagged =
        readEmbeddedMetadata(heicFrom(testing::makePng(testing::filled(8, 8, {255, 0, 0}))));
    EXPECT_FALSE(untagged.hasIccProfile);
    EXPECT_TRUE(untagged.iccProfile.empty());
}

// Cut short anywhere, a file fails with a German reason and never crashes.
// The size probe reads only the headers: it still answers once the headers
// are whole, while the decoder finds the picture data missing.
TEST(WebpHeif, ATruncatedFileFailsWithAReasonAndTheProbeNeedsOnlyTheHeaders)
{
    const Bytes png = testing::makePng(testing::gradient(64, 48));
    const std::string unknown = reasonText(Reason::UnknownPictureFormat);
    for (const Bytes& whole : {webpFrom(png), webpFrom(png, "-lossless"), heicFrom(png)}) {
        const char* name = formatName(sniffImageFormat(whole).value());
        SCOPED_TRACE(name);
        ASSERT_GT(whole.size(), 100u);
        for (std::size_t length = 1; length < whole.size(); ++length) {
            const Bytes part(whole.begin(), whole.begin() + static_cast<long>(length));
            const Result<Image> decoded = decodeImage(part);
            if (decoded) {
                ADD_FAILURE() << length << " bytes decoded";
                continue;
            }
            // Too short to be told apart, or one of the format's own reasons.
            const std::string& reason = decoded.error();
            if (reason != unknown && reason.rfind(std::string(name) + "-", 0) != 0)
                ADD_FAILURE() << length << " bytes: " << reason;
        }
        // The headers alone (up to the coded picture data, as the probe of
        // a large file reads its first 64 KiB), then all but the last byte.
        const Bytes mdat = {'m', 'd', 'a', 't'};
        const std::size_t headers =
            std::string(name) == "HEIF"
                ? static_cast<std::size_t>(
                      std::search(whole.begin(), whole.end(), mdat.begin(), mdat.end()) -
                      whole.begin()) +
                      4
                : 30;
        for (const std::size_t length : {headers, whole.size() - 1}) {
            SCOPED_TRACE(length);
            const Bytes part(whole.begin(), whole.begin() + static_cast<long>(length));
            const Result<ImageSize> probed = probeImageSize(part);
            ASSERT_TRUE(probed) << probed.error();
            EXPECT_EQ(*probed, (ImageSize{64, 48}));
            EXPECT_FALSE(decodeImage(part));
        }
    }
    const Bytes webp = webpFrom(png);
    EXPECT_EQ(decodeImage(Bytes(webp.begin(), webp.begin() + 40)).error(),
              "WebP-Daten sind unvollständig");
}

TEST(WebpHeif, TurningAndSavingIsRefusedWithItsOwnReason)
{
    const Bytes png = testing::makePng(testing::gradient(16, 16));
    for (const Bytes& file : {webpFrom(png), heicFrom(png)}) {
        const Result<TurnedPicture> turned = turnEncodedPicture(file, 90);
        ASSERT_FALSE(turned);
        EXPECT_EQ(turned.error(), std::string(formatName(sniffImageFormat(file).value())) +
                                      "-Bilder können noch nicht gedreht gespeichert werden; die "
                                      "Datei bleibt, wie sie ist");
    }
}

// libwebp scales a still picture as it decodes, so a large one is never held
// whole: the view picture comes out at the size asked for, close to the
// whole picture scaled by our own scaler; an animation's frame stays whole.
TEST(WebpHeif, AStillWebpIsScaledWhileItDecodes)
{
    const Image source = testing::gradient(400, 300);
    const Bytes png = testing::makePng(source);
    const Bytes frame = testing::makePng(testing::gradient(40, 30));
    struct Case {
        const char* name;
        Bytes file;
        SizeHint hint;
        ImageSize decoded;
    };
    const Case cases[] = {
        {"lossy", webpFrom(png, "-q 95"), {100, 75}, {100, 75}},
        {"lossless", webpFrom(png, "-lossless -exact"), {100, 75}, {100, 75}},
        {"a hint of another shape: the smallest covering it",
         webpFrom(png, "-q 95"),
         {100, 50},
         {100, 75}},
        {"a hint larger than the picture", webpFrom(png, "-q 95"), {800, 600}, {400, 300}},
        {"an animation",
         animatedWebpFrom({frame, testing::makePng(testing::filled(40, 30, {9, 9, 9}))}),
         {10, 7},
         {40, 30}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_FALSE(test.file.empty());
        Result<Image> decoded = decodeImage(test.file, test.hint);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ((ImageSize{decoded->width(), decoded->height()}), test.decoded);
        const Image whole = decodeImage(test.file).value();
        EXPECT_LE(testing::maxDifference(
                      *decoded, scaleImage(whole, test.decoded.width, test.decoded.height)),
                  3);
    }
}

// libheif decodes a picture only whole: a HEIF file declaring more pixels
// than a picture's memory allows is refused, before libheif is asked, with
// a reason that says so, both for the build and for the preview's scaled
// decode.
TEST(WebpHeif, AHeifTooLargeToDecodeWholeIsRefusedWithItsReason)
{
    constexpr int kSide = 32767;
    const std::size_t needed = std::size_t{kSide} * kSide * (3 + kHeifScratchPerPixel);
    const std::size_t budget = detail::pixelMemoryBudget();
    if (needed <= budget)
        GTEST_SKIP() << "this machine would let a picture take " << (budget >> 20) << " MB";
    // A small HEIC whose ispe properties (ISO/IEC 23008-12, 6.5.3: version
    // and flags, then width and height) declare the largest size.
    Bytes heic = heicFrom(testing::makePng(testing::gradient(64, 48)), "-q 90");
    const Bytes ispe = {'i', 's', 'p', 'e'};
    for (auto found = std::search(heic.begin(), heic.end(), ispe.begin(), ispe.end());
         found != heic.end();
         found = std::search(found + 4, heic.end(), ispe.begin(), ispe.end())) {
        const auto at = static_cast<std::size_t>(found - heic.begin()) + 8;
        for (const std::size_t side : {at, at + 4}) {
            heic[side] = 0;
            heic[side + 1] = 0;
            heic[side + 2] = kSide >> 8;
            heic[side + 3] = kSide & 0xFF;
        }
    }
    ASSERT_EQ(probeImageSize(heic).value(), (ImageSize{kSide, kSide}));
    const std::string reason =
        reasonText(Reason::HeifTooLargeToDecode, {kSide, kSide, needed >> 20, budget >> 20});
    EXPECT_EQ(decodeImage(heic).error(), reason);
    const ImageSize preview{150, 150};
    EXPECT_EQ(decodeScaled(heic, {&preview, 1}).error(), reason);
}

} // namespace
} // namespace pf::imaging
