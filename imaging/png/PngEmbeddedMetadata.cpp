#include "imaging/png/PngEmbeddedMetadata.h"

#include "imaging/ColourDescription.h"
#include "imaging/Orientation.h"
#include "imaging/detail/Bytes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <zlib.h>

namespace pf::imaging {

namespace {

using detail::Bytes;
using detail::has;

// Inflates a zlib stream, giving up beyond kMaxProfileBytes; empty when the
// stream is damaged.
std::vector<std::uint8_t> inflateProfile(Bytes compressed)
{
    std::vector<std::uint8_t> out;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return out;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(compressed.size(), 1u << 30));
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t have = out.size();
        if (have >= kMaxProfileBytes)
            break;
        out.resize(std::min(kMaxProfileBytes, std::max<std::size_t>(4096, have * 2)));
        stream.next_out = out.data() + have;
        stream.avail_out = static_cast<uInt>(out.size() - have);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - stream.avail_out);
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        out.clear();
    return out;
}

// What the colour chunks in front of the image data say, beside iCCP.
struct ColourChunks {
    bool srgb = false;
    std::optional<std::uint32_t> gamma;      // gAMA: the encoding exponent times 100000
    std::optional<Chromaticities> primaries; // cHRM
    std::optional<std::array<int, 2>> coded; // cICP: H.273 primaries and transfer
};

constexpr std::uint32_t kSrgbGamma = 45455; // 1 / 2.2, as PNG writers store sRGB's

bool near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

// gAMA of 1/2.2 with no cHRM, or with sRGB's primaries, is how writers
// without an sRGB chunk say sRGB (and how PNG asks writers to back up the
// sRGB chunk): taken as sRGB, not as the pure power curve it names.
bool describesSrgb(std::uint32_t gamma, const std::optional<Chromaticities>& primaries)
{
    if (!near(static_cast<double>(gamma), kSrgbGamma, kSrgbGamma * 0.02))
        return false;
    if (!primaries)
        return true;
    const Chromaticities& c = *primaries;
    const Chromaticities& s = kSrgbPrimaries;
    constexpr double kTolerance = 0.001;
    return near(c.whiteX, s.whiteX, kTolerance) && near(c.whiteY, s.whiteY, kTolerance) &&
           near(c.redX, s.redX, kTolerance) && near(c.redY, s.redY, kTolerance) &&
           near(c.greenX, s.greenX, kTolerance) && near(c.greenY, s.greenY, kTolerance) &&
           near(c.blueX, s.blueX, kTolerance) && near(c.blueY, s.blueY, kTolerance);
}

// PNG (third edition, 4.3) ranks the colour chunks: cICP, then iCCP, then
// sRGB, then gAMA with cHRM. A profile stands in for the chunk that decides
// when it describes colours other than sRGB. gAMA alone keeps sRGB's
// primaries; cHRM without gAMA names no curve and is passed over, as browsers
// pass it over.
void applyColourChunks(const ColourChunks& chunks, EmbeddedMetadata& metadata)
{
    if (chunks.coded) {
        const auto [primaries, transfer] = *chunks.coded;
        if (codedColoursAreSrgb(primaries, transfer)) {
            metadata.hasIccProfile = false;
            metadata.iccProfile.clear();
            return;
        }
        if (const std::optional<ColourDescription> coded =
                describeCodedColours(primaries, transfer)) {
            if (std::optional<std::vector<std::uint8_t>> standIn = profileFor(*coded)) {
                metadata.hasIccProfile = true;
                metadata.iccProfile = std::move(*standIn);
                return;
            }
        }
        // Codes without a meaning here: the next chunk in rank decides.
    }
    if (metadata.hasIccProfile || chunks.srgb || !chunks.gamma || *chunks.gamma == 0 ||
        describesSrgb(*chunks.gamma, chunks.primaries))
        return;
    ColourDescription description;
    description.primaries = chunks.primaries.value_or(kSrgbPrimaries);
    description.curve = ToneCurve::Power;
    description.exponent = 100000.0 / *chunks.gamma;
    if (std::optional<std::vector<std::uint8_t>> standIn = profileFor(description)) {
        metadata.hasIccProfile = true;
        metadata.iccProfile = std::move(*standIn);
    }
}

} // namespace

void readPngEmbeddedMetadata(std::span<const std::uint8_t> file, EmbeddedMetadata& metadata,
                             ProfileWanted profile)
{
    // PNG (ISO/IEC 15948 and its third edition): after the 8-byte signature,
    // chunks of length, type, data and CRC. Every chunk read here comes
    // before the image data.
    ColourChunks colours;
    std::size_t at = 8;
    while (has(file, at, 8)) {
        const std::size_t length = detail::be32(file, at);
        const Bytes type = file.subspan(at + 4, 4);
        if (!has(file, at + 8, length))
            break;
        const Bytes data = file.subspan(at + 8, length);
        auto is = [&](const char* name) { return std::memcmp(type.data(), name, 4) == 0; };
        if (is("IDAT") || is("IEND"))
            break;
        if (is("eXIf")) {
            metadata.orientation = orientationFromExifBlock(data);
        } else if (profile == ProfileWanted::Yes && is("iCCP") && !metadata.hasIccProfile) {
            // Name (1..79 bytes), a zero, the compression method (0: zlib).
            metadata.hasIccProfile = true;
            const auto nameEnd =
                std::find(data.begin(), data.begin() + std::min<std::size_t>(data.size(), 80),
                          std::uint8_t{0});
            const std::size_t methodAt = static_cast<std::size_t>(nameEnd - data.begin()) + 1;
            if (methodAt < data.size() && data[methodAt] == 0)
                metadata.iccProfile = inflateProfile(data.subspan(methodAt + 1));
        } else if (is("sRGB")) {
            colours.srgb = true;
        } else if (is("gAMA") && length == 4) {
            colours.gamma = detail::be32(data, 0);
        } else if (is("cHRM") && length == 32) {
            const auto value = [&](std::size_t index) {
                return static_cast<double>(detail::be32(data, 4 * index)) / 100000;
            };
            colours.primaries = Chromaticities{value(0), value(1), value(2), value(3),
                                               value(4), value(5), value(6), value(7)};
        } else if (is("cICP") && length == 4 && data[2] == 0) {
            // Colour primaries, transfer, matrix (0: RGB, the only one PNG
            // allows), full range.
            colours.coded = std::array<int, 2>{data[0], data[1]};
        }
        at += 12 + length;
    }
    if (profile == ProfileWanted::Yes)
        applyColourChunks(colours, metadata);
}

} // namespace pf::imaging
