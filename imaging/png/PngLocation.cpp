/*
 * Finds and removes location data in a PNG held in memory. chunksOf splits the file into chunks
 * once, and each pass then walks that list. textChunk takes apart tEXt, zTXt and iTXt chunks, and
 * contentOf decides by key whether a chunk holds an XMP packet, a hexadecimal EXIF or XMP profile,
 * a location property or nothing of interest. pngLocationBlocks collects EXIF blocks, XMP packets
 * and text keys, while removePngLocation builds a new file chunk by chunk, copying untouched
 * chunks byte for byte and re-encoding only cleaned ones with a fresh CRC. Each call keeps one
 * inflate budget shared by all its compressed text.
 */
#include "imaging/png/PngLocation.h"

#include "imaging/ExifLocation.h"
#include "imaging/LocationProperties.h"
#include "imaging/XmpLocation.h"
#include "imaging/detail/Bytes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

#include <zlib.h>

namespace pf::imaging {

namespace {

using detail::Bytes;
using detail::has;

// No real file's packets and profiles together come near this; streams
// that inflate further are taken as damaged, so that a file of many small
// streams that each inflate far cannot keep the copy busy.
constexpr std::size_t kMostTextBytes = std::size_t{64} << 20;

// One chunk's place in the file: 4 length bytes, 4 type bytes, the data, then 4 CRC bytes. A chunk
// of size 10 at start 33 has its data at 41..50 and its CRC at 51..54, and its end is 55.
struct Chunk {
    std::size_t start = 0; // the length field
    std::size_t size = 0;  // of the data
    char type[4] = {};
    bool is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
    // Meaningful only for chunks accepted by chunksOf, which checked that the data and the CRC lie
    // inside the file.
    Bytes data(Bytes file) const { return file.subspan(start + 8, size); }
    std::size_t end() const { return start + 12 + size; }
};

// The chunks after the signature, up to the end marker or the first one
// that runs past the end of the file.
std::vector<Chunk> chunksOf(Bytes file)
{
    std::vector<Chunk> chunks;
    // The walk starts after the 8-byte signature, which is not checked here.
    std::size_t at = 8;
    // 12 bytes is the least a chunk takes: length, type and CRC of an empty chunk.
    while (has(file, at, 12)) {
        Chunk chunk{at, detail::be32(file, at), {}};
        std::memcpy(chunk.type, file.data() + at + 4, 4);
        // A chunk whose data or CRC would pass the end stops the walk, so neither it nor anything
        // after it is listed. The CRC is not verified.
        if (!has(file, at + 8, chunk.size) || !has(file, at + 8 + chunk.size, 4))
            break;
        chunks.push_back(chunk);
        // IEND is listed and ends the walk, so bytes behind it never count as chunks.
        if (chunk.is("IEND"))
            break;
        at = chunk.end();
    }
    return chunks;
}

// Inflates a zlib stream, taking what it gives from budget; nullopt when
// the stream is damaged or gives more.
std::optional<std::vector<std::uint8_t>> inflated(Bytes compressed, std::size_t& budget)
{
    std::vector<std::uint8_t> out;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    // avail_in is a uInt, so the input is capped at 1 GiB and the cast cannot wrap. Any input
    // beyond that is not fed in.
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(compressed.size(), 1u << 30));
    int status = Z_OK;
    // The loop ends on stream end, on an error, or once the output fills the remaining budget.
    while (status == Z_OK && out.size() < budget) {
        const std::size_t have = out.size();
        // The buffer doubles, starting at 4096 and never above the budget. With a budget of 10000
        // the sizes go 4096, 8192, 10000.
        out.resize(std::min(budget, std::max<std::size_t>(4096, have * 2)));
        stream.next_out = out.data() + have;
        stream.avail_out = static_cast<uInt>(out.size() - have);
        status = inflate(&stream, Z_NO_FLUSH);
        // Trims the tail inflate did not fill, so out.size() is always the count of bytes
        // produced.
        out.resize(out.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    // Only a finished stream counts. Z_OK with a full budget means the stream would give more, and
    // a budget of 0 on entry skips the loop, so both end in nullopt.
    if (status != Z_STREAM_END)
        return std::nullopt;
    // The budget is shared, so each later stream gets only what is left.
    budget -= out.size();
    return out;
}

// Compresses at the highest level. An empty result means compress2 failed.
std::vector<std::uint8_t> deflated(Bytes text)
{
    // compressBound is the largest size compress2 can produce, and compress2 then writes the real
    // length back into size.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, text.data(), static_cast<uLong>(text.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// A text chunk taken apart (PNG 11.3.4): its key, what stands between the
// key and the text (zTXt's method, iTXt's flag, method, language and
// translated key), and the text as stored.
struct TextChunk {
    std::string key;
    // Kept as raw bytes, so a rewritten chunk repeats them unchanged.
    std::vector<std::uint8_t> between;
    bool compressed = false;
    // A view into the file's bytes, valid only while that data lives.
    Bytes stored;
};

// Nullopt for chunks that are not text chunks, and for text chunks whose fields are cut short.
std::optional<TextChunk> textChunk(Bytes file, const Chunk& chunk)
{
    if (!chunk.is("tEXt") && !chunk.is("zTXt") && !chunk.is("iTXt"))
        return std::nullopt;
    const Bytes data = chunk.data(file);
    // The key ends at the first zero. A chunk with no zero has no readable key.
    const auto keyEnd = std::find(data.begin(), data.end(), std::uint8_t{0});
    if (keyEnd == data.end())
        return std::nullopt;
    TextChunk text;
    text.key.assign(data.begin(), keyEnd);
    // The first byte after the key's zero.
    std::size_t at = static_cast<std::size_t>(keyEnd - data.begin()) + 1;
    if (chunk.is("zTXt")) {
        // zTXt needs its method byte. The byte is skipped, not checked.
        if (at >= data.size())
            return std::nullopt;
        text.compressed = true;
        at += 1;
    } else if (chunk.is("iTXt")) {
        // iTXt needs a compression flag and a method byte. Any nonzero flag counts as compressed.
        if (at + 2 > data.size())
            return std::nullopt;
        text.compressed = data[at] != 0;
        // The language and the translated key, each ended by a zero.
        std::size_t end = at + 2;
        // For the bytes 'k', 0, flag, method, 'd', 'e', 0, 0, text: at is 2 and end starts at 4,
        // stops after "de\0" at 7, then after the empty translated key at 8, so the text starts at
        // 8.
        for (int field = 0; field < 2; ++field) {
            while (end < data.size() && data[end] != 0)
                ++end;
            if (end >= data.size())
                return std::nullopt;
            ++end;
        }
        at = end;
    }
    const std::size_t keyBytes = text.key.size() + 1;
    // The bytes from after the key's zero up to the text, which is empty for tEXt.
    text.between.assign(data.begin() + static_cast<std::ptrdiff_t>(keyBytes),
                        data.begin() + static_cast<std::ptrdiff_t>(at));
    text.stored = data.subspan(at);
    return text;
}

// What a text chunk holds by its key.
enum class TextContent { Other, Xmp, HexExif, HexXmp, Location };

// Keys are compared exactly, except for the profile name after the prefix, which ignores case. So
// "Raw profile type APP1" and "Raw profile type Exif" both give HexExif.
TextContent contentOf(const std::string& key)
{
    if (key == "XML:com.adobe.xmp")
        return TextContent::Xmp;
    constexpr std::string_view kRawProfile = "Raw profile type ";
    if (key.starts_with(kRawProfile)) {
        std::string name = key.substr(kRawProfile.size());
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "exif" || name == "app1")
            return TextContent::HexExif;
        if (name == "xmp")
            return TextContent::HexXmp;
        return TextContent::Other;
    }
    return isLocationPropertyKey(key) ? TextContent::Location : TextContent::Other;
}

// A profile in ImageMagick's hexadecimal form: the bytes, and where in the
// text each byte's two digits stand.
struct HexProfile {
    std::vector<std::uint8_t> bytes;
    // These positions let cleanedText overwrite just the digits of changed bytes, leaving line
    // breaks and spacing as they were.
    std::vector<std::size_t> digits; // two a byte
};

// -1 for any byte that is not a hexadecimal digit.
int hexValue(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads the layout of leading newlines, a name line, white space, a decimal length, then hex
// digits with any white space between. "\nexif\n4\n0a1B2c3d" gives 4 bytes, 0x0a 0x1b 0x2c 0x3d,
// with digits at positions 8..15.
std::optional<HexProfile> readHexProfile(Bytes text)
{
    std::size_t at = 0;
    while (at < text.size() && text[at] == '\n')
        ++at;
    while (at < text.size() && text[at] != '\n')
        ++at; // the profile's name
    while (at < text.size() && std::isspace(text[at]))
        ++at;
    std::size_t length = 0;
    const std::size_t digitsStart = at;
    // At most 12 length digits are read.
    while (at < text.size() && std::isdigit(text[at]) && at - digitsStart < 12)
        length = length * 10 + static_cast<std::size_t>(text[at++] - '0');
    // Each byte needs two digits, so a length above half the text can never be filled. Rejecting
    // it here also bounds the reserve calls below.
    if (at == digitsStart || length > text.size() / 2)
        return std::nullopt;
    HexProfile profile;
    profile.bytes.reserve(length);
    profile.digits.reserve(2 * length);
    int high = -1;
    // Stops once length bytes are read. Whatever follows is ignored.
    for (; at < text.size() && profile.bytes.size() < length; ++at) {
        const int value = hexValue(text[at]);
        if (value < 0) {
            // Any character that is neither a hex digit nor white space marks the profile damaged.
            if (!std::isspace(text[at]))
                return std::nullopt;
            continue;
        }
        profile.digits.push_back(at);
        if (high < 0) {
            high = value;
        } else {
            profile.bytes.push_back(static_cast<std::uint8_t>(high * 16 + value));
            high = -1;
        }
    }
    // Too few digits, including a lone trailing digit, leave the profile short and rejected.
    if (profile.bytes.size() != length)
        return std::nullopt;
    return profile;
}

// The text of a chunk as it reads, inflated when it is stored compressed.
std::optional<std::vector<std::uint8_t>> textOf(const TextChunk& chunk, std::size_t& budget)
{
    // Only compressed text draws on the budget. Stored text is copied as it is.
    if (chunk.compressed)
        return inflated(chunk.stored, budget);
    return std::vector<std::uint8_t>(chunk.stored.begin(), chunk.stored.end());
}

// The EXIF block or XMP packet a text chunk holds; nullopt when it holds
// neither, fails when its content cannot be read.
Result<std::optional<std::vector<std::uint8_t>>>
contentBytes(const TextChunk& chunk, TextContent content, std::size_t& budget)
{
    // Any other kind is a success with nothing in it, not a failure.
    if (content != TextContent::Xmp && content != TextContent::HexExif &&
        content != TextContent::HexXmp)
        return std::optional<std::vector<std::uint8_t>>();
    std::optional<std::vector<std::uint8_t>> text = textOf(chunk, budget);
    if (!text)
        return fail("der Textblock „" + chunk.key + "“ lässt sich nicht entpacken");
    // An XMP packet is the text itself. A hex profile is decoded into its bytes.
    if (content == TextContent::Xmp)
        return text;
    std::optional<HexProfile> profile = readHexProfile(*text);
    if (!profile)
        return fail("der Textblock „" + chunk.key + "“ ist beschädigt");
    return std::optional<std::vector<std::uint8_t>>(std::move(profile->bytes));
}

// Big-endian, the byte order PNG uses for lengths and CRCs.
void appendBe32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void appendChunk(std::vector<std::uint8_t>& out, const char* type, Bytes data)
{
    appendBe32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length. crc32(0, nullptr, 0) gives the
    // starting value.
    const uLong crc =
        crc32(crc32(0, nullptr, 0), out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    appendBe32(out, static_cast<std::uint32_t>(crc));
}

// Cleans content in place as an EXIF block or an XMP packet. True when it
// changed.
Result<bool> clean(std::vector<std::uint8_t>& content, TextContent kind)
{
    // Every kind but HexExif is cleaned as XMP.
    if (kind == TextContent::HexExif)
        return removeExifLocation(content);
    return blankXmpLocation(content);
}

// The chunk's text with its content cleaned, or nullopt when nothing
// changed.
Result<std::optional<std::vector<std::uint8_t>>>
cleanedText(const TextChunk& chunk, TextContent content, std::size_t& budget)
{
    std::optional<std::vector<std::uint8_t>> text = textOf(chunk, budget);
    if (!text)
        return fail("der Textblock „" + chunk.key + "“ lässt sich nicht entpacken");
    if (content == TextContent::Xmp) {
        if (!blankXmpLocation(*text))
            return std::optional<std::vector<std::uint8_t>>();
        return text;
    }
    std::optional<HexProfile> profile = readHexProfile(*text);
    if (!profile)
        return fail("der Textblock „" + chunk.key + "“ ist beschädigt");
    // Cleans a copy, so the original bytes stay available to tell which bytes changed.
    std::vector<std::uint8_t> bytes = profile->bytes;
    const Result<bool> changed = clean(bytes, content);
    if (!changed)
        return fail("„" + chunk.key + "“: " + changed.error());
    if (!*changed)
        return std::optional<std::vector<std::uint8_t>>();
    // Only the digits of changed bytes are written, in lower case.
    constexpr char kDigits[] = "0123456789abcdef";
    // Indexes the original bytes and the digit positions by i, so clean has to keep the block's
    // length. If a byte goes from 0x4E to 0x00, only its two digits become "00". Untouched digits
    // keep their case.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == profile->bytes[i])
            continue;
        (*text)[profile->digits[2 * i]] = static_cast<std::uint8_t>(kDigits[bytes[i] >> 4]);
        (*text)[profile->digits[2 * i + 1]] = static_cast<std::uint8_t>(kDigits[bytes[i] & 15]);
    }
    return text;
}

} // namespace

// One budget serves every chunk of the file, so the limit holds for the file as a whole.
Result<std::vector<MetadataBlock>> pngLocationBlocks(std::span<const std::uint8_t> file)
{
    std::vector<MetadataBlock> blocks;
    std::size_t budget = kMostTextBytes;
    for (const Chunk& chunk : chunksOf(file)) {
        // An eXIf chunk's data is itself an EXIF block and is reported whole.
        if (chunk.is("eXIf")) {
            const Bytes data = chunk.data(file);
            blocks.push_back({MetadataKind::Exif,
                              "eXIf",
                              std::vector<std::uint8_t>(data.begin(), data.end()),
                              {}});
            continue;
        }
        const std::optional<TextChunk> text = textChunk(file, chunk);
        if (!text)
            continue;
        // A label such as `tEXt „XML:com.adobe.xmp“` that names the chunk in blocks and errors.
        const std::string where = std::string(chunk.type, 4) + " „" + text->key + "“";
        // Every text chunk's key is reported, including chunks that hold no metadata.
        blocks.push_back({MetadataKind::TextKey,
                          where,
                          std::vector<std::uint8_t>(text->key.begin(), text->key.end()),
                          {}});
        const TextContent content = contentOf(text->key);
        Result<std::optional<std::vector<std::uint8_t>>> bytes =
            contentBytes(*text, content, budget);
        // One chunk that cannot be read fails the whole call.
        if (!bytes)
            return fail(bytes.error());
        if (*bytes)
            blocks.push_back(
                {content == TextContent::HexExif ? MetadataKind::Exif : MetadataKind::Xmp,
                 where,
                 std::move(**bytes),
                 {}});
    }
    return blocks;
}

// Builds the new file in out and replaces file only when a chunk changed, so an unchanged or
// failing file is left as it was.
Result<bool> removePngLocation(std::vector<std::uint8_t>& file)
{
    const std::vector<Chunk> chunks = chunksOf(file);
    // The first 8 bytes, or fewer in a shorter file, are copied as they are.
    std::vector<std::uint8_t> out(file.begin(),
                                  file.begin() + std::min<std::size_t>(8, file.size()));
    bool changed = false;
    std::size_t budget = kMostTextBytes;
    for (const Chunk& chunk : chunks) {
        // Copies length, type, data and the original CRC.
        const auto copyAsItIs = [&] {
            out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(chunk.start),
                       file.begin() + static_cast<std::ptrdiff_t>(chunk.end()));
        };
        if (chunk.is("eXIf")) {
            const Bytes data = chunk.data(file);
            std::vector<std::uint8_t> block(data.begin(), data.end());
            const Result<bool> removed = removeExifLocation(block);
            if (!removed)
                return fail("eXIf: " + removed.error());
            // Only a changed block is rewritten, with a new length and CRC.
            if (*removed) {
                appendChunk(out, "eXIf", block);
                changed = true;
            } else {
                copyAsItIs();
            }
            continue;
        }
        const std::optional<TextChunk> text = textChunk(file, chunk);
        // Chunks that are not text, or whose fields are cut short, count as Other and are copied.
        const TextContent content = text ? contentOf(text->key) : TextContent::Other;
        // A chunk keyed by a location property is dropped whole.
        if (content == TextContent::Location) {
            changed = true; // the chunk goes
            continue;
        }
        if (content == TextContent::Other) {
            copyAsItIs();
            continue;
        }
        Result<std::optional<std::vector<std::uint8_t>>> cleaned =
            cleanedText(*text, content, budget);
        if (!cleaned)
            return fail(cleaned.error());
        if (!*cleaned) {
            copyAsItIs();
            continue;
        }
        // Rebuilds the chunk data as key, zero, the original between bytes, then the cleaned text.
        std::vector<std::uint8_t> data(text->key.begin(), text->key.end());
        data.push_back(0);
        data.insert(data.end(), text->between.begin(), text->between.end());
        // The text is compressed again only if it was stored compressed.
        const std::vector<std::uint8_t> stored = text->compressed ? deflated(**cleaned) : **cleaned;
        // An empty result from deflated for non-empty text means compression failed.
        if (stored.empty() && !(*cleaned)->empty())
            return fail("der Textblock „" + text->key + "“ lässt sich nicht packen");
        data.insert(data.end(), stored.begin(), stored.end());
        appendChunk(out, chunk.type, data);
        changed = true;
    }
    if (!changed)
        return false;
    // Whatever follows the last whole chunk stays as it was.
    const std::size_t rest =
        chunks.empty() ? std::min<std::size_t>(8, file.size()) : chunks.back().end();
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(rest), file.end());
    file = std::move(out);
    return true;
}

} // namespace pf::imaging
