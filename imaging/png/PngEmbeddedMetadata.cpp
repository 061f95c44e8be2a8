#include "imaging/png/PngEmbeddedMetadata.h"

#include "imaging/Orientation.h"
#include "imaging/detail/Bytes.h"

#include <algorithm>
#include <cstring>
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

} // namespace

void readPngEmbeddedMetadata(std::span<const std::uint8_t> file, EmbeddedMetadata& metadata,
                             ProfileWanted profile)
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
        }
        at += 12 + length;
    }
}

} // namespace pf::imaging
