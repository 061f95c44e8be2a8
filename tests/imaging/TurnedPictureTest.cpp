// A picture file turned in its own format: JPEG losslessly or re-encoded
// with its metadata, PNG sample for sample with its chunks, BMP as BMP.

#include "imaging/TurnedPicture.h"

#include "imaging/Decode.h"
#include "imaging/Orientation.h"
#include "imaging/bmp/Bmp.h"
#include "imaging/jpeg/JpegTransform.h"
#include "tests/imaging/Fixtures.h"
#include "tests/support/TaggedPictures.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>

namespace pf::imaging {
namespace {

using testing::Bytes;

// APP1 EXIF with one IFD0 entry, the orientation (little-endian TIFF).
Bytes exifSegment(int orientation)
{
    // Segment length 0x22 = 34 counts itself (2), "Exif" and two zeros (6), the TIFF header (8),
    // the entry count (2), one 12-byte entry (tag 0x0112, type 3, count 1, value) and the zero
    // next-IFD offset (4).
    return {0xFF,
            0xE1,
            0x00,
            0x22,
            'E',
            'x',
            'i',
            'f',
            0,
            0,
            'I',
            'I',
            42,
            0,
            8,
            0,
            0,
            0,
            1,
            0,
            0x12,
            0x01,
            3,
            0,
            1,
            0,
            0,
            0,
            static_cast<std::uint8_t>(orientation),
            0,
            0,
            0,
            0,
            0,
            0,
            0};
}

// The two length bytes hold payload size plus 2, high byte first: the 11-byte comment below gives
// 0x00 0x0D.
Bytes segment(std::uint8_t marker, const std::string& payload)
{
    Bytes out{0xFF, marker, static_cast<std::uint8_t>((payload.size() + 2) >> 8),
              static_cast<std::uint8_t>(payload.size() + 2)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Chunk 1 of 1 of an ICC profile whose header names the colour space.
Bytes iccSegment(const std::string& colourSpace)
{
    // The explicit length 14 keeps the embedded zero bytes; the last two bytes number this chunk 1
    // of a count of 1.
    std::string payload("ICC_PROFILE\0\1\1", 14);
    // Sixteen zero bytes put the colour space at offset 16 of the profile header, followed by the
    // connection space "XYZ " at offset 20.
    payload += std::string(16, '\0') + colourSpace + "XYZ " + std::string(8, '\0');
    return segment(0xE2, payload);
}

// The JPEG with the segments inserted right after its JFIF header.
Bytes withSegments(Bytes jpeg, const std::vector<Bytes>& segments)
{
    // Bytes 4 and 5 hold the big-endian length of the first segment after SOI, which counts its
    // own two bytes: a 16-byte JFIF header gives at = 2 + 2 + 16 = 20.
    std::size_t at = 2 + 2 + ((jpeg[4] << 8) | jpeg[5]);
    for (const Bytes& s : segments) {
        jpeg.insert(jpeg.begin() + static_cast<long>(at), s.begin(), s.end());
        // Advancing past each inserted segment keeps the segments in the order given.
        at += s.size();
    }
    return jpeg;
}

TEST(TurnedPicture, JpegKeepsItsMetadataWithOrientationNormal)
{
    const Bytes icc = iccSegment("RGB ");
    const Bytes comment = segment(0xFE, "Urlaub 2004");
    struct Case {
        int width, height, angle;
        bool lossless;
    };
    // 4:2:0 blocks are 16 x 16. Orientation 6 stores the picture a quarter
    // turn back, so the stored pixels turn a quarter more than the angle:
    // 32 x 16 moves in the compressed domain; 48 x 18 has a partial bottom
    // block, which a half turn (90 asked) moves and forces a re-encode, and
    // which a quarter turn back (180 asked) or none (270 asked) leaves.
    const Case cases[] = {{32, 16, 90, true},
                          {32, 16, 180, true},
                          {48, 18, 90, false},
                          {48, 18, 270, true},
                          {48, 18, 180, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " by " +
                     std::to_string(c.angle));
        const Image source = testing::gradient(c.width, c.height);
        // Orientation 6 together with a profile and a comment lets the test check that every
        // segment survives the turn.
        const Bytes file = withSegments(testing::makeJpeg(source), {exifSegment(6), icc, comment});

        Result<TurnedPicture> turned = turnEncodedPicture(file, c.angle);
        ASSERT_TRUE(turned) << turned.error();
        EXPECT_EQ(turned->format, ImageFormat::Jpeg);
        EXPECT_EQ(turned->lossless, c.lossless);

        Result<JpegMetadata> metadata = readJpegMetadata(turned->bytes);
        ASSERT_TRUE(metadata);
        // The turned file must hold exactly the same segments in the same order, with only the
        // orientation value changed to 1.
        EXPECT_EQ(metadata->segments, (std::vector<Bytes>{exifSegment(1), icc, comment}));

        Result<Image> decodedSource = decodeImage(file);
        Result<Image> decoded = decodeImage(turned->bytes);
        ASSERT_TRUE(decodedSource && decoded);
        const Image expected = transformImage(*decodedSource, turnBy(c.angle));
        ASSERT_EQ(decoded->width(), expected.width());
        ASSERT_EQ(decoded->height(), expected.height());
        // A tolerance of 12 allows for the loss of the cases that are encoded again.
        EXPECT_LE(testing::maxDifference(*decoded, expected), 12);
    }
}

// Each of the 8 orientations turned by each angle shows the upright picture
// turned by that angle, whether the file is turned losslessly (whole blocks),
// re-encoded where partial blocks would move, or a PNG; the tag becomes 1
// and the rest of the EXIF block stays.
TEST(TurnedPicture, TurnsThePictureAsShownForEveryOrientation)
{
    const std::string description = "Urlaub 2004";
    struct Kind {
        const char* name;
        // The upright picture is 3 blocks wide and 2 high, each block one solid colour.
        int block; // 3 x 2 blocks of this side
        bool png;
        int tolerance;
        // Inserted right after SOI; left empty, it inserts nothing.
        Bytes beforeExif = {}; // bytes libjpeg skips, right in front of the APP1
    };
    // JPEG colours may drift at block edges and through chroma subsampling, hence 40; PNG samples
    // must match exactly.
    const Kind kinds[] = {{"JPEG of whole 16 x 16 blocks", 16, false, 40},
                          {"JPEG with partial blocks", 12, false, 40},
                          {"JPEG with a stray byte in front of its EXIF", 16, false, 40, {0x2A}},
                          {"PNG", 5, true, 0}};
    const Rgb colours[2][3] = {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
                               {{255, 255, 0}, {255, 0, 255}, {0, 255, 255}}};
    for (const Kind& kind : kinds) {
        Image upright(3 * kind.block, 2 * kind.block);
        for (int y = 0; y < upright.height(); ++y)
            for (int x = 0; x < upright.width(); ++x)
                upright.setPixel(x, y, colours[y / kind.block][x / kind.block]);
        const int w = upright.width();
        const int h = upright.height();
        for (int orientation = 1; orientation <= 8; ++orientation)
            for (int angle : {90, 180, 270}) {
                SCOPED_TRACE(std::string(kind.name) + ", orientation " +
                             std::to_string(orientation) + ", angle " + std::to_string(angle));
                // Stored pixels are arranged so that applying the orientation tag shows the
                // upright picture, so each case starts from the same visible picture.
                const Image stored = testing::storedWithOrientation(upright, orientation);
                const Bytes tiff = pf::testing::exifBlock(orientation, false, description);
                Bytes file = kind.png
                                 ? pf::testing::withPngChunk(testing::makePng(stored), "eXIf", tiff)
                                 : pf::testing::withExif(testing::makeJpeg(stored), tiff);
                file.insert(file.begin() + 2, kind.beforeExif.begin(), kind.beforeExif.end());
                Result<TurnedPicture> turned = turnEncodedPicture(file, angle);
                ASSERT_TRUE(turned) << turned.error();
                // libturbojpeg gives up on a file it warns about (the stray
                // byte), which then takes the decoding road.
                if (kind.block == 16 && kind.beforeExif.empty()) {
                    EXPECT_TRUE(turned->lossless);
                }
                // The description text from the EXIF block must appear in the turned bytes,
                // showing that the rest of the EXIF survived.
                EXPECT_NE(std::search(turned->bytes.begin(), turned->bytes.end(),
                                      description.begin(), description.end()),
                          turned->bytes.end());

                const Image shown = decodeImage(turned->bytes).value();
                const bool quarter = angle != 180;
                ASSERT_EQ(shown.width(), quarter ? h : w);
                ASSERT_EQ(shown.height(), quarter ? w : h);
                // Each block's centre lands where a clockwise turn puts it.
                for (int row = 0; row < 2; ++row)
                    for (int column = 0; column < 3; ++column) {
                        // Sampling block centres keeps away from the edges, where lossy coding
                        // blends neighbouring colours.
                        const int x = column * kind.block + kind.block / 2;
                        const int y = row * kind.block + kind.block / 2;
                        // Clockwise, 90 maps (x, y) to (h-1-y, x) and 270 to (y, w-1-x): with
                        // blocks of 16, the top-left centre (8, 8) lands at (23, 8) after 90.
                        const int tx = angle == 90 ? h - 1 - y : angle == 180 ? w - 1 - x : y;
                        const int ty = angle == 90 ? x : angle == 180 ? h - 1 - y : w - 1 - x;
                        const Rgb got = shown.pixel(tx, ty);
                        const Rgb want = colours[row][column];
                        EXPECT_NEAR(got.r, want.r, kind.tolerance) << column << "," << row;
                        EXPECT_NEAR(got.g, want.g, kind.tolerance) << column << "," << row;
                        EXPECT_NEAR(got.b, want.b, kind.tolerance) << column << "," << row;
                    }
            }
    }
}

// Encoded again, the pixels are RGB: a profile for CMYK data would describe
// them wrongly and is left out. Turned without loss, the data and its
// profile stay as they were.
TEST(TurnedPicture, AReencodedJpegLeavesOutAProfileForOtherColourData)
{
    const Bytes cmykProfile = iccSegment("CMYK");
    const Bytes file = withSegments(testing::makeJpeg(testing::gradient(48, 18)), {cmykProfile});
    for (int angle : {90, 270}) {
        SCOPED_TRACE(angle);
        Result<TurnedPicture> turned = turnEncodedPicture(file, angle);
        ASSERT_TRUE(turned) << turned.error();
        Result<JpegMetadata> metadata = readJpegMetadata(turned->bytes);
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->segments,
                  turned->lossless ? std::vector<Bytes>{cmykProfile} : std::vector<Bytes>{});
    }
}

TEST(TurnedPicture, BmpStaysABmpWithEveryPixelInPlace)
{
    const Image source = testing::distinctPixels(5, 3);
    Result<std::vector<std::uint8_t>> file = encodeBmp(source);
    ASSERT_TRUE(file);
    for (int angle : {90, 180, 270}) {
        SCOPED_TRACE(angle);
        Result<TurnedPicture> turned = turnEncodedPicture(*file, angle);
        ASSERT_TRUE(turned) << turned.error();
        EXPECT_EQ(turned->format, ImageFormat::Bmp);
        EXPECT_TRUE(turned->lossless);
        Result<Image> decoded = decodeBmp(turned->bytes);
        ASSERT_TRUE(decoded);
        // Every pixel of the 5 x 3 picture must sit exactly where transformImage puts it, since
        // BMP stores samples without loss.
        EXPECT_TRUE(decoded->samePixels(transformImage(source, turnBy(angle))));
    }
}

// ---- PNG -------------------------------------------------------------------

struct RawPng {
    int width = 0, height = 0, bitDepth = 0, colourType = 0, interlace = 0;
    // For palette PNGs the samples are palette indices, since no colour expansion is asked for.
    std::vector<int> samples; // one value per channel, rows top-down
};

struct ReadSource {
    const Bytes* bytes;
    // Read position in bytes, advanced by each read.
    std::size_t at;
};

void readChunk(png_structp png, png_bytep out, std::size_t count)
{
    auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
    // png_error does not return; it jumps back to the setjmp in readRawPng.
    if (source->at + count > source->bytes->size())
        png_error(png, "truncated");
    std::memcpy(out, source->bytes->data() + source->at, count);
    source->at += count;
}

// The stored samples as they are, without any colour transformation.
RawPng readRawPng(const Bytes& bytes)
{
    RawPng raw;
    ReadSource source{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<Bytes> rows;
    std::vector<png_bytep> pointers;
    // Any libpng error lands here: the structs are freed and an empty RawPng is returned with a
    // test failure recorded.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        ADD_FAILURE() << "libpng could not read the turned PNG";
        return {};
    }
    png_set_read_fn(png, &source, readChunk);
    png_read_info(png, info);
    raw.width = static_cast<int>(png_get_image_width(png, info));
    raw.height = static_cast<int>(png_get_image_height(png, info));
    raw.bitDepth = png_get_bit_depth(png, info);
    raw.colourType = png_get_color_type(png, info);
    raw.interlace = png_get_interlace_type(png, info);
    // Packing spreads 1-, 2- and 4-bit samples into one byte each, so a 4-bit sample reads as 0 to
    // 15.
    if (raw.bitDepth < 8)
        png_set_packing(png);
    (void)png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The row size is taken after png_read_update_info, so it reflects the packing asked for
    // above.
    rows.assign(static_cast<std::size_t>(raw.height), Bytes(png_get_rowbytes(png, info)));
    for (Bytes& row : rows)
        pointers.push_back(row.data());
    png_read_image(png, pointers.data());
    const int channels = png_get_channels(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    for (const Bytes& row : rows)
        for (int i = 0; i < raw.width * channels; ++i)
            raw.samples.push_back(raw.bitDepth == 16 ? (row[2 * i] << 8) | row[2 * i + 1] : row[i]);
    return raw;
}

// The chunk types of a PNG file in order, and the pHYs payload.
std::vector<std::string> chunkTypes(const Bytes& png, Bytes* physical = nullptr)
{
    std::vector<std::string> types;
    // Chunks begin after the 8-byte signature; each takes 12 bytes of length, type and CRC on top
    // of its data.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::size_t length =
            (std::size_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        const std::string type(png.begin() + static_cast<long>(at + 4),
                               png.begin() + static_cast<long>(at + 8));
        types.push_back(type);
        if (type == "pHYs" && physical)
            physical->assign(png.begin() + static_cast<long>(at + 8),
                             png.begin() + static_cast<long>(at + 8 + length));
        at += 12 + length;
    }
    return types;
}

Bytes chunk(const std::string& type, const Bytes& data)
{
    const auto length = static_cast<std::uint32_t>(data.size());
    Bytes out{static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
              static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and data but not the length, as PNG defines it.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    out.insert(out.end(),
               {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)});
    return out;
}

// Samples turned clockwise by angle, for channels values a pixel.
std::vector<int> turnedSamples(const std::vector<int>& samples, int width, int height, int channels,
                               int angle)
{
    // A quarter turn swaps width and height; the index of each output sample uses the new width.
    const bool quarter = angle == 90 || angle == 270;
    const int newWidth = quarter ? height : width;
    std::vector<int> out(samples.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int column = x, row = y;
            if (angle == 90)
                column = height - 1 - y, row = x;
            else if (angle == 180)
                column = width - 1 - x, row = height - 1 - y;
            else if (angle == 270)
                column = y, row = width - 1 - x;
            for (int c = 0; c < channels; ++c)
                out[static_cast<std::size_t>((row * newWidth + column) * channels + c)] =
                    samples[static_cast<std::size_t>((y * width + x) * channels + c)];
        }
    return out;
}

TEST(TurnedPicture, PngKeepsItsSamplesAndChunks)
{
    struct Case {
        const char* name;
        int channels;
        testing::PngOptions options;
    };
    const Case cases[] = {
        {"RGB 8", 3, {PNG_COLOR_TYPE_RGB, 8}},
        {"RGBA 8", 4, {PNG_COLOR_TYPE_RGB_ALPHA, 8}},
        {"grey+alpha 16 interlaced", 2, {PNG_COLOR_TYPE_GRAY_ALPHA, 16, true}},
        {"grey 1", 1, {PNG_COLOR_TYPE_GRAY, 1}},
        {"palette 4 with tRNS",
         1,
         {PNG_COLOR_TYPE_PALETTE,
          4,
          false,
          {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 200, 200, 200},
          {0, 128}}},
    };
    const int width = 7;
    const int height = 3;
    for (const Case& c : cases) {
        // The palette case lists 6 colours (18 bytes), so its indices must stay below 6; other
        // depths use all their levels.
        const int levels = c.options.colourType == PNG_COLOR_TYPE_PALETTE
                               ? 6
                               : (c.options.bitDepth == 16 ? 65536 : 1 << c.options.bitDepth);
        std::vector<int> samples;
        for (int i = 0; i < width * height * c.channels; ++i)
            samples.push_back((i * 7919 + 13) % levels);
        Bytes file = testing::makePng(width, height, samples, c.options);
        // A text, a pixel density of 2 x 3 per metre, a private chunk safe to
        // copy and one that is not, after the header.
        const Bytes extra[] = {chunk("tEXt", {'T', 'i', 't', 'l', 'e', 0, 'S', 'e', 'e'}),
                               chunk("pHYs", {0, 0, 0, 2, 0, 0, 0, 3, 1}), chunk("prVa", {1, 2, 3}),
                               chunk("prVA", {4, 5, 6})};
        // 33 is the 8-byte signature plus the IHDR chunk (12 + 13 bytes), so the extra chunks
        // follow the header.
        std::size_t at = 33;
        for (const Bytes& e : extra) {
            file.insert(file.begin() + static_cast<long>(at), e.begin(), e.end());
            at += e.size();
        }

        for (int angle : {90, 180, 270}) {
            SCOPED_TRACE(std::string(c.name) + " by " + std::to_string(angle));
            Result<TurnedPicture> turned = turnEncodedPicture(file, angle);
            ASSERT_TRUE(turned) << turned.error();
            EXPECT_EQ(turned->format, ImageFormat::Png);
            EXPECT_TRUE(turned->lossless);

            const RawPng raw = readRawPng(turned->bytes);
            const bool quarter = angle != 180;
            EXPECT_EQ(raw.width, quarter ? height : width);
            EXPECT_EQ(raw.height, quarter ? width : height);
            EXPECT_EQ(raw.bitDepth, c.options.bitDepth);
            EXPECT_EQ(raw.colourType, c.options.colourType);
            EXPECT_EQ(raw.interlace,
                      c.options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE);
            // Samples compared raw, so any change of a value or of its place fails, whatever the
            // depth or colour type.
            EXPECT_EQ(raw.samples, turnedSamples(samples, width, height, c.channels, angle));

            Bytes physical;
            const std::vector<std::string> types = chunkTypes(turned->bytes, &physical);
            auto has = [&](const char* type) {
                return std::find(types.begin(), types.end(), type) != types.end();
            };
            EXPECT_TRUE(has("tEXt"));
            EXPECT_TRUE(has("prVa"));
            // In PNG a lowercase fourth letter marks a chunk safe to copy, uppercase not: prVa
            // must survive, prVA must go.
            EXPECT_FALSE(has("prVA")) << "a chunk not safe to copy survived";
            EXPECT_EQ(has("PLTE"), c.options.colourType == PNG_COLOR_TYPE_PALETTE);
            EXPECT_EQ(has("tRNS"), !c.options.transparency.empty());
            const Bytes swapped{0, 0, 0, 3, 0, 0, 0, 2, 1};
            const Bytes kept{0, 0, 0, 2, 0, 0, 0, 3, 1};
            // A quarter turn swaps the densities along x and y, so 2 x 3 becomes 3 x 2; a half
            // turn keeps them.
            EXPECT_EQ(physical, quarter ? swapped : kept);
        }
    }
}

TEST(TurnedPicture, RefusesWhatItCannotTurnFaithfully)
{
    Result<std::vector<std::uint8_t>> bmp = encodeBmp(testing::gradient(4, 4));
    ASSERT_TRUE(bmp);
    Bytes truncatedPng = testing::makePng(4, 4, std::vector<int>(48, 7), {PNG_COLOR_TYPE_RGB, 8});
    // Cutting 20 bytes removes the 12-byte IEND chunk and the end of the chunk before it, so
    // decoding must fail.
    truncatedPng.erase(truncatedPng.end() - 20, truncatedPng.end());
    const Bytes icon = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
    const std::string text = "kein Bild";
    struct Case {
        const char* name;
        Bytes bytes;
        int angle;
    };
    const Case cases[] = {{"empty", {}, 90},
                          {"text", Bytes(text.begin(), text.end()), 90},
                          {"icon", icon, 90},
                          {"truncated PNG", truncatedPng, 90},
                          {"BMP by 45 degrees", *bmp, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result<TurnedPicture> turned = turnEncodedPicture(c.bytes, c.angle);
        EXPECT_FALSE(turned);
        // Each refusal must carry a message, not just a failed result.
        EXPECT_FALSE(turned.error().empty());
    }
}

} // namespace
} // namespace pf::imaging
