// The place a photo was taken, taken out of a copy: one fixture for each
// place a file can hold it, made by the tools that write such files
// (ExifTool, exiv2, ImageMagick, heif-enc, cwebp) or spliced by hand where
// no tool writes it (extended XMP, a second EXIF segment, PNG text chunks).
// Each copy is read back by ExifTool and by the exiv2 library, readers
// written apart from ours, and by our own broad check.

#include "imaging/LocationRemoval.h"
#include "imaging/Decode.h"
#include "imaging/LocationScan.h"
#include "imaging/XmpLocation.h"
#include "tests/imaging/Fixtures.h"
#include "tests/support/EncodedByTools.h"
#include "tests/support/TaggedPictures.h"
#include "tests/support/TestProfiles.h"

#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace pf::imaging {
namespace {

using testing::Bytes;

// Tags a copy must keep: a title, the date taken, the orientation, a
// colour profile and place names, which are no position.
const std::string kKeptTags = "-XMP-dc:Title='Am See' -DateTimeOriginal='2026:07:01 12:00:00' "
                              "-Orientation#=6 '-ICC_Profile<=profile.icc' -IPTC:City=Spiez "
                              "-XMP-photoshop:City=Spiez";
// Position tags written along with kKeptTags, as ExifTool assignments.
const std::string kGpsTags =
    "-GPSLatitude=46.4 -GPSLatitudeRef=N -GPSLongitude=7.1 -GPSLongitudeRef=E";

Bytes plainJpeg()
{
    return testing::makeJpeg(testing::gradient(64, 48));
}

Bytes plainPng()
{
    return testing::makePng(testing::gradient(64, 48));
}

// The picture (in.<extension>) after ExifTool wrote the tags into it.
Bytes exiftool(const Bytes& picture, const std::string& extension, const std::string& tags)
{
    // ExifTool rewrites in.<extension> in place, then the shell copies it to out, the name
    // encodeWithTool reads back; profile.icc is supplied because kKeptTags reads the ICC profile
    // from it.
    const std::string name = "in." + extension;
    return pf::testing::encodeWithTool(
        "exiftool -q -q -overwrite_original " + tags + " " + name + " && cp " + name + " out",
        {{name, picture}, {"profile.icc", pf::testing::srgbProfile()}}, "out");
}

// The picture after exiv2 applied the modifications ("-M'set Key value'").
Bytes exiv2Tool(const Bytes& picture, const std::string& extension,
                const std::string& modifications)
{
    // Same pattern as exiftool, without a profile file since the modifications read none.
    const std::string name = "in." + extension;
    return pf::testing::encodeWithTool("exiv2 -q " + modifications + " " + name + " && cp " + name +
                                           " out",
                                       {{name, picture}}, "out");
}

// ExifTool's listing of every tag and warning, one "[group] Name : value" a
// line, without the file system's (dates, size, permissions).
std::vector<std::string> exiftoolTags(const Bytes& picture, const std::string& extension)
{
    const std::string name = "in." + extension;
    // -a keeps duplicate tags, -G1 prefixes each tag with its group, -s prints tag names and -n
    // prints values unconverted, so the same tag reads alike in the source and the copy.
    const Bytes listing = pf::testing::encodeWithTool("(exiftool -a -G1 -s -n " + name + " > out)",
                                                      {{name, picture}}, "out");
    std::vector<std::string> lines;
    std::string line;
    // Splits on newlines; only lines ended by one are collected.
    for (const std::uint8_t c : listing) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        // System lines and the version line describe the file and the tool rather than the
        // picture, and would differ between the source and the copy.
        if (!line.starts_with("[System]") && line.find("ExifToolVersion") == std::string::npos)
            lines.push_back(line);
        line.clear();
    }
    return lines;
}

// Whether a tag's name (or exiv2 key) names a position, as users and the
// readers name them.
bool namesPosition(std::string text)
{
    // Lowercased first, so GPSLatitude, GpsLatitude and Exif.GPSInfo.GPSLatitude all match on
    // "gps".
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A match anywhere counts: for example, Xmp.iptcExt.LocationCreated lowercases to contain
    // "locationcreated".
    for (const char* word : {"gps", "latitude", "longitude", "longtitude", "locationcreated",
                             "locationshown", "verbatimcoordinates", "footprintwkt"})
        if (text.find(word) != std::string::npos)
            return true;
    return false;
}

// Splits a listing by whether the part before the first ':', the "[group] Name" column, names a
// position; positions picks which side is returned, and a line with no ':' is judged whole.
std::vector<std::string> positionLines(const std::vector<std::string>& lines, bool positions)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (namesPosition(line.substr(0, line.find(':'))) == positions)
            kept.push_back(line);
    return kept;
}

// What the exiv2 library reads as a position: EXIF GPS tags and XMP keys
// that name one.
std::vector<std::string> exiv2Positions(const Bytes& picture)
{
    Exiv2::XmpParser::initialize();
    // BMFF reading is switched on so that HEIC copies are read too.
    Exiv2::enableBMFF(true);
    std::vector<std::string> keys;
    try {
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(picture.data(), static_cast<long>(picture.size()));
        image->readMetadata();
        for (const Exiv2::Exifdatum& datum : image->exifData())
            if (namesPosition(datum.key()))
                keys.push_back(datum.key());
        for (const Exiv2::Xmpdatum& datum : image->xmpData())
            if (namesPosition(datum.key()))
                keys.push_back(datum.key());
    } catch (const std::exception& error) {
        // A read failure becomes an entry, so the caller's comparison with an empty list fails and
        // shows exiv2's message.
        keys.push_back(std::string("exiv2 failed: ") + error.what());
    }
    return keys;
}

// The whole marker segment of the first APP1 segment whose payload starts
// with id, and the offset just behind it.
std::pair<Bytes, std::size_t> app1Segment(const Bytes& jpeg, const std::string& id)
{
    // Walks marker segments from just after SOI until SOS or a byte that does not start a marker;
    // returns an empty pair when no segment matches.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        // The stored length counts its own two bytes; adding 2 for the marker gives the whole
        // segment.
        const std::size_t length = 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
        if (jpeg[at + 1] == 0xE1 &&
            std::equal(id.begin(), id.end(), jpeg.begin() + static_cast<long>(at + 4)))
            return {Bytes(jpeg.begin() + static_cast<long>(at),
                          jpeg.begin() + static_cast<long>(at + length)),
                    at + length};
        at += length;
    }
    return {};
}

Bytes app1(const std::string& id, const std::string& payload)
{
    // The length bytes are patched once the payload is in, and the length counts everything after
    // the marker.
    Bytes segment{0xFF, 0xE1, 0, 0};
    segment.insert(segment.end(), id.begin(), id.end());
    segment.insert(segment.end(), payload.begin(), payload.end());
    const std::size_t length = segment.size() - 2;
    segment[2] = static_cast<std::uint8_t>(length >> 8);
    segment[3] = static_cast<std::uint8_t>(length);
    return segment;
}

Bytes insertedAt(const Bytes& file, std::size_t at, const Bytes& part)
{
    Bytes out(file.begin(), file.begin() + static_cast<long>(at));
    out.insert(out.end(), part.begin(), part.end());
    out.insert(out.end(), file.begin() + static_cast<long>(at), file.end());
    return out;
}

std::string be32(std::uint32_t value)
{
    // Big-endian, the way the offsets and lengths of extended XMP are stored.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// A 32-character GUID; the same value links the standard packet to both extended pieces.
const std::string kGuid = "0123456789ABCDEF0123456789ABCDEF";
// The identifier's trailing NUL is part of it, so the length 35 is given explicitly.
const std::string kExtendedId{"http://ns.adobe.com/xmp/extension/\0", 35};

// A JPEG whose standard XMP names an extended packet, and the extended
// packet in two APP1 segments (Adobe's extended XMP in JPEG), split in
// the middle of a position's name, the later piece first; with dropSecond
// the second piece is missing.
Bytes withExtendedXmp(const Bytes& jpeg, bool dropSecond = false)
{
    const std::string standard =
        "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
        "xmlns:xmpNote='http://ns.adobe.com/xmp/note/' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmpNote:HasExtendedXMP='" +
        kGuid +
        "'><dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Am "
        "See</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>"
        "<?xpacket end='w'?>";
    const std::string extended =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
        "xmlns:exif='http://ns.adobe.com/exif/1.0/' "
        "xmlns:drone-dji='http://www.dji.com/drone-dji/1.0/'><exif:GPSLatitude>46,24.0N"
        "</exif:GPSLatitude><exif:GPSLongitude>7,6.0E</exif:GPSLongitude><drone-dji:GpsLatitude>"
        "46.4</drone-dji:GpsLatitude></rdf:Description></rdf:RDF></x:xmpmeta>";
    // Five characters past the match, so the cut falls inside "GPSLatitude", right after "GPSLa",
    // and neither piece holds the whole name.
    const std::size_t cut = extended.find("GPSLatitude>46") + 5;
    // Each piece's payload after the identifier: the GUID, the full packet length, the piece's
    // offset within the packet, then its bytes.
    const auto piece = [&](std::size_t from, std::size_t to) {
        return app1(kExtendedId, kGuid + be32(static_cast<std::uint32_t>(extended.size())) +
                                     be32(static_cast<std::uint32_t>(from)) +
                                     extended.substr(from, to - from));
    };
    // withJpegSegment takes a payload, so the marker and length of the built segment are dropped.
    Bytes out = pf::testing::withJpegSegment(jpeg, 0xE1, [&] {
        const Bytes segment = app1(std::string("http://ns.adobe.com/xap/1.0/\0", 29), standard);
        return Bytes(segment.begin() + 4, segment.end());
    }());
    // Both pieces go directly behind the standard XMP segment; inserting the second at the same
    // offset puts it ahead of the first.
    const std::size_t behind = app1Segment(out, "http://ns.adobe.com/xap/1.0/").second;
    out = insertedAt(out, behind, piece(0, cut));
    if (!dropSecond)
        out = insertedAt(out, behind, piece(cut, extended.size()));
    return out;
}

// A JPEG with its own EXIF segment (no position) and a second one behind
// it that holds the located JPEG's EXIF.
Bytes withSecondExif(const Bytes& located)
{
    // The kept tags without any position, which supply the first EXIF segment.
    const Bytes first = exiftool(plainJpeg(), "jpg", kKeptTags);
    const auto [exif, behind] = app1Segment(first, std::string("Exif\0\0", 6));
    const Bytes second = app1Segment(located, std::string("Exif\0\0", 6)).first;
    // An empty result means one of the files has no EXIF segment; the test then stops on its
    // empty-fixture assertion.
    if (exif.empty() || second.empty())
        return {};
    return insertedAt(first, behind, second);
}

Bytes zlibbed(const std::string& text)
{
    // compressBound gives the worst-case size; the buffer is then shrunk to the size compress2
    // reports at level 9.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    Bytes out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), 9);
    out.resize(size);
    return out;
}

// PNG text chunk data: keyword, NUL, then the fields that sit between keyword and text for each
// chunk type. tEXt has none, zTXt has the compression method, and iTXt has the compression flag,
// the method and two empty NUL-ended strings.
Bytes textChunk(const std::string& key, const Bytes& between, const Bytes& text)
{
    Bytes data(key.begin(), key.end());
    data.push_back(0);
    data.insert(data.end(), between.begin(), between.end());
    data.insert(data.end(), text.begin(), text.end());
    return data;
}

// A profile in ImageMagick's hexadecimal text form.
std::string rawProfile(const std::string& name, const std::string& bytes)
{
    char length[16];
    // The byte count right-aligned in eight characters; 100 bytes give five spaces then "100".
    std::snprintf(length, sizeof length, "%8zu", bytes.size());
    std::string text = "\n" + name + "\n" + length;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A line break before every 36 bytes, so each line holds 72 hex digits; 100 bytes give
        // lines of 36, 36 and 28 bytes.
        if (i % 36 == 0)
            text += '\n';
        char digits[3];
        // digits holds the two hex characters plus the NUL that snprintf writes.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(bytes[i]));
        text += digits;
    }
    return text + "\n";
}

// A PNG with position keys in every kind of text chunk and a packet in
// "Raw profile type xmp", beside a comment that stays.
Bytes pngWithTextChunks()
{
    const std::string xmp =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
        "xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "exif:GPSLatitude='46,24.0N'><dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Am "
        "See</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>";
    const std::string longitude = "7/1, 6/1, 0/1";
    Bytes png = plainPng();
    // A plain comment that must survive, then a latitude compressed in zTXt, a longitude
    // uncompressed in iTXt, and an XMP packet with a latitude attribute in raw-profile form.
    png = pf::testing::withPngChunk(png, "tEXt",
                                    textChunk("Comment", {}, Bytes{'A', 'm', ' ', 'S', 'e', 'e'}));
    png = pf::testing::withPngChunk(png, "zTXt",
                                    textChunk("exif:GPSLatitude", {0}, zlibbed("46/1, 24/1, 0/1")));
    png = pf::testing::withPngChunk(
        png, "iTXt",
        textChunk("exif:GPSLongitude", {0, 0, 0, 0}, Bytes(longitude.begin(), longitude.end())));
    png = pf::testing::withPngChunk(
        png, "zTXt", textChunk("Raw profile type xmp", {0}, zlibbed(rawProfile("xmp", xmp))));
    return png;
}

// One fixture: where labels the trace, make builds the source, extension names the file for the
// tools, and inPlace asks that the copy keep the source's size.
struct Case {
    const char* where;
    std::function<Bytes()> make;
    const char* extension; // as ExifTool tells the format
    bool inPlace;          // the copy keeps the file's size
};

TEST(LocationRemoval, NoPositionStaysInACopyAndNothingElseGoes)
{
    // The fixtures are lambdas, so no tool runs until a case's make is called in the loop.
    const auto located = [] { return exiftool(plainJpeg(), "jpg", kKeptTags + " " + kGpsTags); };
    const auto jpegWith = [](const std::string& tags) {
        return exiftool(plainJpeg(), "jpg", kKeptTags + " " + tags);
    };
    // A HEIC carrying the kept tags but no position, for the XMP case to add one to.
    const auto heic = [] {
        return pf::testing::heicFrom(exiftool(plainJpeg(), "jpg", kKeptTags), "-q 50", "in.jpg");
    };
    const Case cases[] = {
        {"EXIF GPS directory in JPEG", located, "jpg", true},
        {"XMP exif:GPS* as attributes, as exiv2 writes them",
         [&] {
             return exiv2Tool(jpegWith(""), "jpg",
                              "-M'set Xmp.exif.GPSLatitude 46,24.0N' "
                              "-M'set Xmp.exif.GPSLongitude 7,6.0E'");
         },
         "jpg", true},
        {"XMP drone-dji:GpsLatitude, as drones write it",
         [&] {
             return jpegWith("-XMP-drone-dji:GpsLatitude=46.4 -XMP-drone-dji:GpsLongitude=7.1");
         },
         "jpg", true},
        {"XMP Iptc4xmpExt:LocationCreated",
         [&] {
             return jpegWith(
                 "'-XMP-iptcExt:LocationCreated={GPSLatitude=46.4,GPSLongitude=7.1,City=Spiez}'");
         },
         "jpg", true},
        {"XMP Iptc4xmpExt:LocationShown",
         [&] {
             return jpegWith("'-XMP-iptcExt:LocationShown={GPSLatitude=46.5,GPSLongitude=7.2}'");
         },
         "jpg", true},
        {"XMP dwc:decimalLatitude (Darwin Core)",
         [&] {
             return jpegWith("-XMP-dwc:DCDecimalLatitude=46.4 -XMP-dwc:DCDecimalLongitude=7.1");
         },
         "jpg", true},
        {"extended XMP in two JPEG segments, a name split between them",
         [&] {
             return withExtendedXmp(exiftool(plainJpeg(), "jpg",
                                             "-DateTimeOriginal='2026:07:01 "
                                             "12:00:00' -Orientation#=6"));
         },
         "jpg", true},
        {"a second EXIF APP1 segment in JPEG", [&] { return withSecondExif(located()); }, "jpg",
         true},
        {"PNG eXIf and XMP iTXt, as ExifTool writes them",
         [] {
             return exiftool(plainPng(), "png",
                             kKeptTags + " " + kGpsTags + " -XMP-exif:GPSLongitude=7.1");
         },
         "png", false},
        {"PNG zTXt 'Raw profile type exif', as exiv2 writes it",
         [] {
             return exiv2Tool(plainPng(), "png",
                              "-M'set Exif.Image.Artist Anna' "
                              "-M'set Exif.GPSInfo.GPSLatitude 46/1 24/1 0/1' "
                              "-M'set Exif.GPSInfo.GPSLatitudeRef N'");
         },
         "png", false},
        {"PNG from ImageMagick: eXIf and exif:GPS* tEXt keys",
         [&] {
             return pf::testing::encodeWithTool("convert in.jpg out.png", {{"in.jpg", located()}},
                                                "out.png");
         },
         "png", false},
        {"PNG exif:GPS* keys in zTXt and iTXt, XMP in 'Raw profile type xmp'", pngWithTextChunks,
         "png", false},
        {"HEIC with EXIF GPS, as heif-enc carries a JPEG's over",
         [&] { return pf::testing::heicFrom(located(), "-q 50", "in.jpg"); }, "heic", true},
        {"HEIC with XMP GPS",
         [&] {
             return exiftool(heic(), "heic",
                             "-XMP-exif:GPSLatitude=46.4 "
                             "-XMP-exif:GPSLongitude=7.1");
         },
         "heic", true},
        {"WebP with XMP GPS",
         [] {
             return exiftool(pf::testing::webpFrom(plainPng()), "webp",
                             "-XMP-dc:Title='Am See' -XMP-exif:GPSLatitude=46.4 "
                             "-XMP-exif:GPSLongitude=7.1");
         },
         "webp", true},
        {"WebP with EXIF GPS",
         [] {
             return exiftool(pf::testing::webpFrom(plainPng()), "webp",
                             "-Artist=Anna -Orientation#=6 " + kGpsTags);
         },
         "webp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const Bytes source = c.make();
        ASSERT_FALSE(source.empty()) << "the fixture could not be made";
        const std::vector<std::string> before = exiftoolTags(source, c.extension);
        // Guards the fixture, since the checks on the copy would pass trivially on a source
        // without a position.
        ASSERT_FALSE(positionLines(before, true).empty()) << "ExifTool shows no position";
        const Result<std::optional<std::string>> found = findLocation(source);
        // findLocation gives a present optional, holding text, when it sees a position.
        ASSERT_TRUE(found && *found) << "our check misses the position";

        // withoutLocation yields a copy, or an empty optional when nothing needs removing, as the
        // last check below relies on.
        const Result<std::optional<Bytes>> cleaned = withoutLocation(source);
        ASSERT_TRUE(cleaned) << cleaned.error();
        ASSERT_TRUE(*cleaned);
        const Bytes& copy = **cleaned;

        // No reader finds a position in the copy.
        const std::vector<std::string> after = exiftoolTags(copy, c.extension);
        EXPECT_EQ(positionLines(after, true), std::vector<std::string>{});
        EXPECT_EQ(exiv2Positions(copy), std::vector<std::string>{});
        const Result<std::optional<std::string>> left = findLocation(copy);
        ASSERT_TRUE(left) << left.error();
        EXPECT_EQ(*left, std::nullopt);
        // Every other tag stays, and the pixels are the source's.
        EXPECT_EQ(positionLines(after, false), positionLines(before, false));
        // The empty hint decodes at full size, so the two images are compared byte for byte.
        const Result<Image> original = decodeImage(source, {});
        const Result<Image> copied = decodeImage(copy, {});
        ASSERT_TRUE(original && copied);
        ASSERT_EQ(original->byteSize(), copied->byteSize());
        EXPECT_TRUE(
            std::equal(original->data(), original->data() + original->byteSize(), copied->data()));
        // Formats cleaned in place must keep every byte offset, so the size cannot change; the PNG
        // cases are not held to this.
        if (c.inPlace) {
            EXPECT_EQ(copy.size(), source.size()) << "a block moved";
        }
        // Nothing is left to remove.
        const Result<std::optional<Bytes>> again = withoutLocation(copy);
        // A second pass must find nothing and return an empty optional rather than an error.
        EXPECT_TRUE(again && !*again);
    }
}

TEST(LocationRemoval, AFileWhosePositionCannotGoIsRefusedWithItsReason)
{
    // Each refusal is recognised by a fragment of its error message, matched as a substring.
    struct Refused {
        const char* what;
        std::function<Bytes()> make;
        const char* reason;
    };
    // A missing extended piece, an EXIF GPS directory laid over the directory holding its pointer,
    // and a TIFF file must each make withoutLocation fail instead of returning a copy.
    const Refused cases[] = {
        {"extended XMP with a piece missing: it cannot be read whole",
         [] { return withExtendedXmp(plainJpeg(), true); }, "unvollständig"},
        {"a GPS directory laid over the directory holding its pointer",
         [] { return pf::testing::withExif(plainJpeg(), pf::testing::gpsOverFirstDirectory()); },
         "der EXIF-Block ist beschädigt"},
        {"a TIFF file, a format whose position is not removed",
         [] {
             return exiftool(pf::testing::encodeWithTool("convert in.png out.tif",
                                                         {{"in.png", plainPng()}}, "out.tif"),
                             "tif", kGpsTags);
         },
         "Aus Dateien dieses Formats kann die Ortsangabe nicht entfernt werden"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes source = c.make();
        ASSERT_FALSE(source.empty());
        const Result<std::optional<Bytes>> cleaned = withoutLocation(source);
        // A refusal is a failed Result, not an unchanged copy.
        ASSERT_FALSE(cleaned);
        EXPECT_NE(cleaned.error().find(c.reason), std::string::npos) << cleaned.error();
    }
}

// Blanking keeps the packet's length and its XML, and takes exactly the
// position: the element with all it holds, the attribute with its value,
// and a structure left holding nothing.
TEST(XmpLocation, BlanksPositionsAndNothingElse)
{
    struct Packet {
        const char* what;
        std::string before;
        std::string after;
    };
    // blanks(n) is n spaces, the width that each removed span must keep.
    const auto blanks = [](std::size_t count) { return std::string(count, ' '); };
    // Worked widths: the element case removes 18 + 8 + 19 = 45 characters, and the attribute case
    // removes exif:GPSLongitude= with its five-character quoted value, 23 characters, leaving the
    // spaces around it. In the line-break case the newlines stay, so 21, 2 and 22 spaces surround
    // them.
    const Packet packets[] = {
        {"an element", "<d><exif:GPSLatitude>46,24.0N</exif:GPSLatitude><dc:t>x</dc:t></d>",
         "<d>" + blanks(45) + "<dc:t>x</dc:t></d>"},
        {"an attribute, a quote of the other kind and a '>' inside",
         "<rdf:Description a:b='1' exif:GPSLongitude=\"7'>\" c:d='2'/>",
         "<rdf:Description a:b='1' " + blanks(23) + " c:d='2'/>"},
        {"a structure left empty goes, up to the description",
         "<rdf:Description><X:Loc><rdf:Bag><rdf:li rdf:parseType='Resource'>"
         "<exif:GPSLatitude>1</exif:GPSLatitude></rdf:li></rdf:Bag></X:Loc></rdf:Description>",
         "<rdf:Description>" + blanks(114) + "</rdf:Description>"},
        {"a structure that keeps a field stays",
         "<X:Loc><X:City>Spiez</X:City><X:GpsLongtitude>7</X:GpsLongtitude></X:Loc>",
         "<X:Loc><X:City>Spiez</X:City>" + blanks(36) + "</X:Loc>"},
        {"line breaks stay, namespace declarations and words in text too",
         "<d xmlns:GPS='u'><dwc:decimalLatitude>\n46\n</dwc:decimalLatitude>GPSLatitude=1</d>",
         "<d xmlns:GPS='u'>" + blanks(21) + "\n" + blanks(2) + "\n" + blanks(22) +
             "GPSLatitude=1</d>"},
        {"a comment and a processing instruction are no elements",
         "<?x <exif:GPSAltitude>?><!-- <a> --><Iptc4xmpExt:LocationShown/>",
         "<?x <exif:GPSAltitude>?><!-- <a> -->" + blanks(28)},
    };
    for (const Packet& p : packets) {
        SCOPED_TRACE(p.what);
        Bytes bytes(p.before.begin(), p.before.end());
        // True means something was blanked; the second call returning false shows that no position
        // is left.
        EXPECT_TRUE(blankXmpLocation(bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), p.after);
        EXPECT_FALSE(blankXmpLocation(bytes));
    }
}

} // namespace
} // namespace pf::imaging
