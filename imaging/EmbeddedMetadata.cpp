#include "imaging/EmbeddedMetadata.h"

#include "imaging/Orientation.h"
#include "imaging/detail/Bytes.h"
#include "imaging/heif/HeifCodec.h"
#include "imaging/jpeg/JpegCodec.h"
#include "imaging/jpeg/JpegSegments.h"
#include "imaging/png/PngCodec.h"
#include "imaging/webp/WebpCodec.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <zlib.h>

namespace pf::imaging {

namespace {

using detail::Bytes;
using detail::has;

// Profiles of real devices take a few kilobytes, LUT-based ones up to a few
// hundred; anything beyond this is not a profile worth inflating.
constexpr std::size_t kMaxProfileBytes = std::size_t{4} << 20;

// Some writers keep JPEG's "Exif\0\0" in front of the TIFF block in PNG and
// WebP, which hold the block alone; both are read.
int orientationOfBlock(Bytes block)
{
    if (block.size() >= sizeof detail::kExifId &&
        std::memcmp(block.data(), detail::kExifId, sizeof detail::kExifId) == 0)
        block = block.subspan(sizeof detail::kExifId);
    return orientationFromExif(block);
}

void readJpeg(Bytes file, EmbeddedMetadata& metadata, bool withProfile)
{
    bool exifSeen = false;
    // ICC chunks by number (1..count); a profile is whole when every number
    // up to the count came exactly once with the same count.
    std::vector<Bytes> chunks;
    bool chunksConsistent = true;
    (void)detail::walkJpegSegments(file, [&](const detail::JpegSegment& segment) {
        if (!exifSeen && detail::isExifSegment(file, segment)) {
            exifSeen = true;
            metadata.orientation =
                orientationFromExif(segment.payload(file).subspan(sizeof detail::kExifId));
        } else if (withProfile && detail::isIccSegment(file, segment)) {
            metadata.hasIccProfile = true;
            const Bytes payload = segment.payload(file);
            constexpr std::size_t kHeader = sizeof detail::kIccId + 2;
            if (payload.size() < kHeader) {
                chunksConsistent = false;
                return true;
            }
            const std::size_t number = payload[sizeof detail::kIccId];
            const std::size_t count = payload[sizeof detail::kIccId + 1];
            if (chunks.empty() && count > 0)
                chunks.resize(count);
            if (number == 0 || number > count || count != chunks.size() ||
                !chunks[number - 1].empty() || payload.size() == kHeader)
                chunksConsistent = false;
            else
                chunks[number - 1] = payload.subspan(kHeader);
        }
        return true;
    });
    if (!metadata.hasIccProfile || !chunksConsistent)
        return;
    std::size_t total = 0;
    for (const Bytes& chunk : chunks) {
        if (chunk.empty())
            return; // a chunk is missing
        total += chunk.size();
    }
    metadata.iccProfile.reserve(total);
    for (const Bytes& chunk : chunks)
        metadata.iccProfile.insert(metadata.iccProfile.end(), chunk.begin(), chunk.end());
}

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

void readPng(Bytes file, EmbeddedMetadata& metadata, bool withProfile)
{
    // PNG (ISO/IEC 15948 and its third edition): after the 8-byte signature,
    // chunks of length, type, data and CRC. Both chunks read here come before
    // the image data.
    std::size_t at = 8;
    while (has(file, at, 8)) {
        const std::size_t length = detail::be32(file, at);
        const Bytes type = file.subspan(at + 4, 4);
        if (!has(file, at + 8, length))
            return;
        const Bytes data = file.subspan(at + 8, length);
        auto is = [&](const char* name) { return std::memcmp(type.data(), name, 4) == 0; };
        if (is("IDAT") || is("IEND"))
            return;
        if (is("eXIf")) {
            metadata.orientation = orientationOfBlock(data);
        } else if (withProfile && is("iCCP") && !metadata.hasIccProfile) {
            // Name (1..79 bytes), a zero, the compression method (0: zlib).
            metadata.hasIccProfile = true;
            const auto nameEnd =
                std::find(data.begin(), data.begin() + std::min<std::size_t>(data.size(), 80),
                          std::uint8_t{0});
            const std::size_t methodAt = static_cast<std::size_t>(nameEnd - data.begin()) + 1;
            if (methodAt < data.size() && data[methodAt] == 0)
                metadata.iccProfile = inflateProfile(data.subspan(methodAt + 1));
        }
        at += 12 + length;
    }
}

void readWebp(Bytes file, EmbeddedMetadata& metadata, bool withProfile)
{
    // A WebP file is a RIFF container: "RIFF", size, "WEBP", then chunks of a
    // four-letter name, a little-endian size and the data, padded to an even
    // length.
    std::size_t at = 12;
    while (has(file, at, 8)) {
        const Bytes name = file.subspan(at, 4);
        const std::size_t size = detail::le32(file, at + 4);
        if (!has(file, at + 8, size))
            return;
        const Bytes data = file.subspan(at + 8, size);
        if (std::memcmp(name.data(), "EXIF", 4) == 0) {
            metadata.orientation = orientationOfBlock(data);
        } else if (withProfile && std::memcmp(name.data(), "ICCP", 4) == 0 &&
                   !metadata.hasIccProfile) {
            metadata.hasIccProfile = true;
            if (data.size() <= kMaxProfileBytes)
                metadata.iccProfile.assign(data.begin(), data.end());
        }
        at += 8 + size + (size & 1);
    }
}

// A HEIF file's orientation is its irot and imir boxes, which libheif
// applies while decoding (see HeifCodec.h); the EXIF copy of it inside the
// file is left alone, so it stays 1 here. Its profile sits in a colr box.
void readHeif(Bytes file, EmbeddedMetadata& metadata, bool withProfile)
{
    if (!withProfile)
        return;
    if (std::optional<std::vector<std::uint8_t>> profile = readHeifIccProfile(file)) {
        metadata.hasIccProfile = true;
        metadata.iccProfile = std::move(*profile);
    }
}

EmbeddedMetadata readMetadata(Bytes file, bool withProfile)
{
    EmbeddedMetadata metadata;
    try {
        if (looksLikeJpeg(file))
            readJpeg(file, metadata, withProfile);
        else if (looksLikePng(file))
            readPng(file, metadata, withProfile);
        else if (looksLikeWebp(file))
            readWebp(file, metadata, withProfile);
        else if (looksLikeHeif(file))
            readHeif(file, metadata, withProfile);
    } catch (const std::bad_alloc&) {
        metadata.iccProfile.clear(); // a profile that does not fit counts as damaged
    }
    return metadata;
}

} // namespace

EmbeddedMetadata readEmbeddedMetadata(std::span<const std::uint8_t> file)
{
    return readMetadata(file, true);
}

int readOrientation(std::span<const std::uint8_t> file)
{
    return readMetadata(file, false).orientation;
}

} // namespace pf::imaging
