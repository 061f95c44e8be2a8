#pragma once
// Metadata spliced into picture files made by the tests: an EXIF block with
// an orientation (and a description that later steps must keep), written
// into a JPEG as its APP1 segment or into a PNG as its eXIf chunk, and an ICC
// profile as JPEG APP2 chunks. Bytes only, so every test folder can use it.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace pf::testing {

using TagBytes = std::vector<std::uint8_t>;

// A TIFF block (as EXIF holds it) whose IFD0 has the orientation tag and,
// when description is not empty, an ImageDescription (ASCII, stored after
// the directory).
inline TagBytes exifBlock(int orientation, bool bigEndian = false,
                          const std::string& description = "")
{
    TagBytes out;
    auto put16 = [&](unsigned value) {
        const std::uint8_t high = static_cast<std::uint8_t>(value >> 8);
        const std::uint8_t low = static_cast<std::uint8_t>(value);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    };
    auto put32 = [&](unsigned value) {
        if (bigEndian) {
            put16(value >> 16);
            put16(value & 0xFFFF);
        } else {
            put16(value & 0xFFFF);
            put16(value >> 16);
        }
    };
    out.push_back(bigEndian ? 'M' : 'I');
    out.push_back(bigEndian ? 'M' : 'I');
    put16(42);
    put32(8);
    const unsigned entries = description.empty() ? 1 : 2;
    put16(entries);
    if (!description.empty()) {
        // ImageDescription (0x010E), ASCII with its zero, stored after IFD0.
        put16(0x010E);
        put16(2);
        put32(static_cast<unsigned>(description.size() + 1));
        put32(8 + 2 + 12 * entries + 4);
    }
    put16(0x0112); // Orientation, SHORT, count 1, value in the first 2 bytes
    put16(3);
    put32(1);
    put16(static_cast<unsigned>(orientation));
    put16(0);
    put32(0); // no next directory
    out.insert(out.end(), description.begin(), description.end());
    if (!description.empty())
        out.push_back(0);
    return out;
}

// A copy of jpeg with a marker segment (FF marker, length, payload) right
// after the start marker.
inline TagBytes withJpegSegment(const TagBytes& jpeg, std::uint8_t marker, const TagBytes& payload)
{
    TagBytes out;
    out.reserve(jpeg.size() + payload.size() + 4);
    out.insert(out.end(), jpeg.begin(), jpeg.begin() + 2);
    const std::size_t length = payload.size() + 2;
    out.insert(out.end(), {0xFF, marker, static_cast<std::uint8_t>(length >> 8),
                           static_cast<std::uint8_t>(length & 0xFF)});
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

inline TagBytes withExif(const TagBytes& jpeg, const TagBytes& tiff)
{
    TagBytes payload{'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), tiff.begin(), tiff.end());
    return withJpegSegment(jpeg, 0xE1, payload);
}

// The profile split into APP2 "ICC_PROFILE" chunks of at most chunkBytes.
inline TagBytes withIccProfile(const TagBytes& jpeg, const TagBytes& profile,
                               std::size_t chunkBytes = 65519)
{
    const std::size_t count =
        std::max<std::size_t>(1, (profile.size() + chunkBytes - 1) / chunkBytes);
    TagBytes out = jpeg;
    // Inserted in reverse, each right after the start marker, so they end up in order.
    for (std::size_t i = count; i-- > 0;) {
        TagBytes payload{'I',
                         'C',
                         'C',
                         '_',
                         'P',
                         'R',
                         'O',
                         'F',
                         'I',
                         'L',
                         'E',
                         0,
                         static_cast<std::uint8_t>(i + 1),
                         static_cast<std::uint8_t>(count)};
        const std::size_t from = i * chunkBytes;
        const std::size_t to = std::min(profile.size(), from + chunkBytes);
        payload.insert(payload.end(), profile.begin() + static_cast<long>(from),
                       profile.begin() + static_cast<long>(to));
        out = withJpegSegment(out, 0xE2, payload);
    }
    return out;
}

// A copy of png with a chunk inserted right after IHDR (which ends at 33).
inline TagBytes withPngChunk(const TagBytes& png, const char type[4], const TagBytes& data)
{
    TagBytes chunk;
    const std::uint32_t length = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<std::uint8_t>(length >> shift));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // CRC-32 of type and data (ISO 3309, as PNG uses it).
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 4; i < chunk.size(); ++i) {
        crc ^= chunk[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
    TagBytes out;
    out.reserve(png.size() + chunk.size());
    out.insert(out.end(), png.begin(), png.begin() + 33);
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + 33, png.end());
    return out;
}

// A little-endian TIFF block whose GPS pointer names its own first
// directory, which also holds the orientation (6): a damaged block whose GPS
// directory cannot be wiped without wiping the orientation.
inline TagBytes gpsOverFirstDirectory()
{
    const std::string tiff("II*\0\x08\0\0\0"                    // header, first directory at 8
                           "\x02\0"                             // two entries
                           "\x12\x01\x03\0\x01\0\0\0\x06\0\0\0" // orientation 6
                           "\x25\x88\x04\0\x01\0\0\0\x08\0\0\0" // GPS directory at 8
                           "\0\0\0\0",                          // no next directory
                           38);
    return TagBytes(tiff.begin(), tiff.end());
}

} // namespace pf::testing
