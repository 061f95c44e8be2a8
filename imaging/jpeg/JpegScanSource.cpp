#include "imaging/jpeg/JpegScanSource.h"

#include "imaging/detail/Bytes.h"

#include <algorithm>
#include <cstring>

#include <jerror.h>

namespace pf::imaging::detail {

namespace {

constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;

JpegScanSource& sourceOf(j_decompress_ptr info)
{
    return *reinterpret_cast<JpegScanSource*>(info->src);
}

bool isRestart(std::uint8_t code)
{
    return code >= 0xD0 && code <= 0xD7;
}

// Markers without a length field (ITU-T T.81, table B.1): TEM, RSTn, SOI
// and EOI.
bool standsAlone(std::uint8_t code)
{
    return code == 0x01 || (code >= 0xD0 && code <= 0xD9);
}

std::size_t findFF(Bytes bytes, std::size_t from)
{
    if (from >= bytes.size())
        return bytes.size();
    const void* found = std::memchr(bytes.data() + from, 0xFF, bytes.size() - from);
    return found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes.data())
                 : bytes.size();
}

// Where the entropy-coded data starting at `from` ends: at the first FF of
// the first marker that is neither a stuffed FF 00 nor a restart marker, or
// at the end of the bytes. Fill bytes (FF FF ...) belong to the marker
// after them, as libjpeg reads them.
std::size_t endOfScanData(Bytes bytes, std::size_t from)
{
    std::size_t at = from;
    for (;;) {
        const std::size_t marker = findFF(bytes, at);
        std::size_t code = marker + 1;
        while (code < bytes.size() && bytes[code] == 0xFF)
            ++code;
        if (code >= bytes.size())
            return bytes.size();
        if (bytes[code] != 0x00 && !isRestart(bytes[code]))
            return marker;
        at = code + 1;
    }
}

// Whether the scan whose marker code is at `code` carries only AC
// coefficients of components whose AC scans are left out. Its header must
// be whole and well formed; anything else is passed on for libjpeg to judge.
bool isLeftOut(const JpegScanSource& source, std::size_t code)
{
    const Bytes bytes = source.bytes;
    if (!has(bytes, code + 1, 3))
        return false;
    const std::size_t length = be16(bytes, code + 1);
    const std::size_t components = bytes[code + 3];
    if (components == 0 || length != 6 + 2 * components || !has(bytes, code + 1, length))
        return false;
    const std::size_t spectralStart = bytes[code + 4 + 2 * components];
    if (spectralStart == 0)
        return false;
    for (std::size_t i = 0; i < components; ++i) {
        if (!source.leaveOutAc[bytes[code + 4 + 2 * i]])
            return false;
    }
    return true;
}

// The next bytes to hand out, from source.next: scans to leave out at the
// start are stepped over, and the piece ends where the next one begins.
std::span<const std::uint8_t> nextPiece(JpegScanSource& source)
{
    const Bytes bytes = source.bytes;
    std::size_t begin = source.next;
    std::size_t at = begin;
    for (;;) {
        const std::size_t marker = findFF(bytes, at);
        std::size_t code = marker + 1;
        while (code < bytes.size() && bytes[code] == 0xFF)
            ++code;
        if (code >= bytes.size() || bytes[code] == kEndOfImage)
            break; // libjpeg reads no further than the end of the image
        if (standsAlone(bytes[code]) || bytes[code] == 0x00) {
            at = code + 1;
            continue;
        }
        if (!has(bytes, code + 1, 2))
            break;
        const std::size_t segmentEnd = code + 1 + std::max<std::size_t>(be16(bytes, code + 1), 2);
        if (bytes[code] != kStartOfScan) {
            at = segmentEnd;
            continue;
        }
        if (segmentEnd > bytes.size())
            break;
        const std::size_t dataEnd = endOfScanData(bytes, segmentEnd);
        if (isLeftOut(source, code)) {
            if (marker != begin) {
                source.next = marker;
                return bytes.subspan(begin, marker - begin);
            }
            begin = dataEnd;
        }
        at = dataEnd;
    }
    source.next = bytes.size();
    return bytes.subspan(std::min(begin, bytes.size()));
}

void initSource(j_decompress_ptr) {}

void termSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr info)
{
    // The end of an image that stops early, as jpeg_mem_src supplies it.
    static const JOCTET kEnd[2] = {0xFF, kEndOfImage};
    JpegScanSource& source = sourceOf(info);
    std::span<const std::uint8_t> piece;
    if (source.leavingOut) {
        piece = nextPiece(source);
    } else if (source.next < source.bytes.size()) {
        piece = source.bytes.subspan(source.next);
        source.next = source.bytes.size();
    }
    if (piece.empty()) {
        WARNMS(info, JWRN_JPEG_EOF);
        source.manager.next_input_byte = kEnd;
        source.manager.bytes_in_buffer = 2;
        return TRUE;
    }
    source.manager.next_input_byte = piece.data();
    source.manager.bytes_in_buffer = piece.size();
    return TRUE;
}

void skipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr& manager = sourceOf(info).manager;
    std::size_t remaining = static_cast<std::size_t>(count);
    while (remaining > manager.bytes_in_buffer) {
        remaining -= manager.bytes_in_buffer;
        fillInputBuffer(info);
    }
    manager.next_input_byte += remaining;
    manager.bytes_in_buffer -= remaining;
}

} // namespace

void useScanSource(j_decompress_ptr info, JpegScanSource& source,
                   std::span<const std::uint8_t> bytes)
{
    source = JpegScanSource{};
    source.bytes = bytes;
    source.manager.init_source = initSource;
    source.manager.fill_input_buffer = fillInputBuffer;
    source.manager.skip_input_data = skipInputData;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = termSource;
    info->src = &source.manager;
}

bool leaveOutUnusedScans(j_decompress_ptr info, JpegScanSource& source)
{
    if (!info->progressive_mode)
        return false;
    jpeg_calc_output_dimensions(info);
    // An identifier shared by two components (a broken file) counts as used
    // when either of them is decoded larger than 1 x 1.
    std::array<bool, 256> leaveOut{};
    for (int i = 0; i < info->num_components; ++i) {
        const jpeg_component_info& component = info->comp_info[i];
        if (component.DCT_scaled_size == 1)
            leaveOut[static_cast<std::uint8_t>(component.component_id)] = true;
    }
    for (int i = 0; i < info->num_components; ++i) {
        const jpeg_component_info& component = info->comp_info[i];
        if (component.DCT_scaled_size != 1)
            leaveOut[static_cast<std::uint8_t>(component.component_id)] = false;
    }
    if (std::none_of(leaveOut.begin(), leaveOut.end(), [](bool left) { return left; }))
        return false;
    source.leaveOutAc = leaveOut;
    source.leavingOut = true;
    info->do_block_smoothing = FALSE;

    // jpeg_read_header stopped behind the first scan's header, with the rest
    // of the bytes in libjpeg's buffer: it keeps that scan's data and gets
    // the rest piece by piece.
    jpeg_source_mgr& manager = source.manager;
    const auto address = [](const void* pointer) {
        return reinterpret_cast<std::uintptr_t>(pointer);
    };
    const std::uintptr_t begin = address(source.bytes.data());
    const std::uintptr_t position = address(manager.next_input_byte);
    if (position >= begin && position <= begin + source.bytes.size()) {
        const std::size_t at = position - begin;
        const std::size_t end = endOfScanData(source.bytes, at);
        manager.bytes_in_buffer = end - at;
        source.next = end;
    }
    return true;
}

} // namespace pf::imaging::detail
