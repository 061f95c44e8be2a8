/*
 * Decodes JPEGs held in memory into RGB Images through libjpeg and encodes Images back into JPEG
 * bytes. It also reports a file's size, whether it is progressive and its coefficient-buffer cost
 * by walking the marker segments, without decoding anything. Owning structs hold libjpeg's
 * decompressor and compressor, and their destructors release them on every return. Every libjpeg
 * call runs inside jpegGuarded, so a libjpeg error, or the scan-count hook, jumps back out and the
 * call fails with the stored message. decodeJpeg must install the error manager before creating
 * the decompressor, and must set the source, limits and scale before starting it.
 */
#include "imaging/jpeg/JpegCodec.h"

#include "common/Reasons.h"
#include "imaging/detail/Allocate.h"
#include "imaging/detail/Bytes.h"
#include "imaging/detail/FileIo.h"
#include "imaging/jpeg/JpegGuard.h"
#include "imaging/jpeg/JpegScanSource.h"
#include "imaging/jpeg/JpegSegments.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace pf::imaging {

using detail::JpegErrorManager;
using detail::jpegGuarded;

namespace {

// A progressive file may legally have many scans, but thousands of them only
// burn time: fuzzers find such files quickly. Real files have about ten.
constexpr int kMaxScans = 500;

// Progress hook handed to libjpeg. progress must stay the first member, because checkScanCount
// turns libjpeg's progress pointer back into the ScanLimit that holds it; errors is where the
// abandon message is written.
struct ScanLimit {
    jpeg_progress_mgr progress{};
    JpegErrorManager* errors = nullptr;
};

// Runs as libjpeg's progress hook while it decodes. Once the scan counter passes kMaxScans, it
// jumps out through the error manager, so the guarded call in decodeJpeg returns false with the
// too-many-scans reason.
void checkScanCount(j_common_ptr common)
{
    // Compressors share this hook type, and only a decompressor has a scan number.
    if (!common->is_decompressor)
        return;
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number > kMaxScans) {
        auto* limit = reinterpret_cast<ScanLimit*>(info->progress);
        detail::jpegAbandon(*limit->errors, Reason::JpegTooManyScans);
    }
}

// Owns libjpeg's decompressor so every exit path destroys it.
struct Decompressor {
    jpeg_decompress_struct info{};
    JpegErrorManager errors;
    ScanLimit scanLimit;
    // Set only after jpeg_create_decompress succeeded, so the destructor never destroys a struct
    // that was never created.
    bool created = false;

    ~Decompressor()
    {
        if (created)
            jpeg_destroy_decompress(&info);
    }
};

struct Compressor {
    jpeg_compress_struct info{};
    JpegErrorManager errors;
    // The output buffer and its length; jpeg_mem_dest fills them as libjpeg writes.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool created = false;

    ~Compressor()
    {
        if (created)
            jpeg_destroy_compress(&info);
        // free on a null buffer does nothing, so this also holds when encoding failed before any
        // output.
        std::free(buffer);
    }
};

// Start-of-frame markers C0 to CF, leaving out C4 (Huffman tables), C8 (reserved) and CC
// (arithmetic conditioning), which share that range.
bool isFrameMarker(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// CMYK to RGB. Adobe writes the ink values inverted (0 = full ink), which
// libjpeg passes through; plain CMYK stores 255 as full ink.
void cmykRowToRgb(const std::uint8_t* in, std::uint8_t* out, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        // Plain CMYK is flipped so that 255 means no ink, as in Adobe's files.
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Each channel is its ink-free share times black's ink-free share, and adding 127 rounds
        // to nearest. Example: c = 200, k = 128 gives (25600 + 127) / 255 = 100.
        out[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
        out[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        out[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
    }
}

} // namespace

bool looksLikeJpeg(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

namespace {

// What the headers in front of the first scan say (ITU-T T.81, B.2.2 and
// B.2.3).
struct JpegLayout {
    ImageSize size;
    std::vector<std::pair<int, int>> sampling; // per component: horizontal, vertical
    bool progressive = false;
    int firstScanComponents = 0; // 0 when the bytes end before the first scan
};

// Reads the frame header of segment, which may be cut short by the end of
// the bytes: the sizes need only its first 7 bytes after the marker.
Status readFrameHeader(std::span<const std::uint8_t> bytes, const detail::JpegSegment& segment,
                       JpegLayout& layout)
{
    using detail::be16;
    using detail::has;
    // After the length field come the precision (at + 2), the height (at + 3), the width (at + 5)
    // and the component count (at + 7), then 3 bytes per component.
    const std::size_t at = segment.start + 2; // the length field
    if (segment.length < 2 + 8 || !has(bytes, at, 7))
        return fail(Reason::JpegHeaderTruncated);
    layout.size = {be16(bytes, at + 5), be16(bytes, at + 3)};
    if (layout.size.width == 0 || layout.size.height == 0)
        return fail(Reason::PictureHasNoPixels, "JPEG");
    layout.progressive = (segment.marker & 0x03) == 0x02; // C2, C6, CA, CE
    // Components whose 3 bytes lie past the end are left out, so sampling may be shorter than the
    // declared count.
    const int components = has(bytes, at, 8) ? bytes[at + 7] : 0;
    for (int i = 0; i < components && has(bytes, at + 8 + 3 * std::size_t(i), 3); ++i) {
        const std::uint8_t factors = bytes[at + 8 + 3 * std::size_t(i) + 1];
        // The high nibble is the horizontal factor and the low nibble the vertical one; a zero
        // factor counts as 1, so every component adds at least one block per MCU. Example: 0x21
        // gives (2, 1).
        layout.sampling.emplace_back(std::max(1, factors >> 4), std::max(1, factors & 0x0F));
    }
    return {};
}

// Walks the marker segments up to the first scan as libjpeg reads them (see
// JpegSegments.h), so that the size is the one the decoder finds. Stops at
// the first scan header, or at the end of the bytes once the frame header
// was read.
Result<JpegLayout> readJpegLayout(std::span<const std::uint8_t> bytes)
{
    JpegLayout layout;
    bool frameSeen = false;
    Status frame;
    // Only the first frame header is read. Returning false stops the walk when that header fails.
    const auto readFirstFrame = [&](const detail::JpegSegment& segment) {
        if (frameSeen || !isFrameMarker(segment.marker))
            return true;
        frame = readFrameHeader(bytes, segment, layout);
        frameSeen = true;
        return frame.ok();
    };
    const detail::JpegWalk walk = detail::walkJpegSegments(bytes, readFirstFrame);
    if (walk.end == detail::JpegWalkEnd::NotAJpeg)
        return fail(Reason::NotAJpeg);
    // A frame header cut short by the end of the bytes still tells the size.
    if (walk.end == detail::JpegWalkEnd::Cut)
        readFirstFrame(walk.last);
    if (!frame)
        return fail(frame.error());
    // walk.last is the scan header, with its length field at start + 2 and its component count at
    // start + 4.
    if (walk.end == detail::JpegWalkEnd::Scan && frameSeen &&
        detail::has(bytes, walk.last.start + 2, 3))
        layout.firstScanComponents = bytes[walk.last.start + 4];
    // Without a frame header, bytes that ran out get the truncated reason, and complete headers
    // get the missing-frame reason.
    if (!frameSeen) {
        const bool truncated =
            walk.end == detail::JpegWalkEnd::Cut || walk.end == detail::JpegWalkEnd::Truncated;
        return fail(truncated ? Reason::JpegHeaderTruncated : Reason::JpegWithoutFrameHeader);
    }
    return layout;
}

} // namespace

Result<ImageSize> probeJpeg(std::span<const std::uint8_t> bytes)
{
    auto layout = readJpegLayout(bytes);
    if (!layout)
        return Error{layout.error()};
    return layout->size;
}

bool isProgressiveJpeg(std::span<const std::uint8_t> bytes)
{
    const Result<JpegLayout> layout = readJpegLayout(bytes);
    return layout && layout->progressive;
}

Result<std::size_t> jpegCoefficientBufferBytes(std::span<const std::uint8_t> bytes)
{
    auto layout = readJpegLayout(bytes);
    if (!layout)
        return Error{layout.error()};
    // Without the first scan header, there is no telling whether the file is single-scan.
    if (layout->firstScanComponents == 0)
        return fail(Reason::JpegHeaderEndsBeforeScan);
    // A sequential scan holding every component needs no whole-image buffer, but a sequential file
    // that splits its components over several scans does.
    const bool singleScan = !layout->progressive && layout->firstScanComponents ==
                                                        static_cast<int>(layout->sampling.size());
    if (singleScan)
        return std::size_t{0};
    int maxHorizontal = 1, maxVertical = 1;
    for (const auto& [horizontal, vertical] : layout->sampling) {
        maxHorizontal = std::max(maxHorizontal, horizontal);
        maxVertical = std::max(maxVertical, vertical);
    }
    // Components are padded to whole MCUs; each 8 x 8 block keeps 64
    // coefficients of 2 bytes.
    const std::size_t mcuColumns = static_cast<std::size_t>(
        (layout->size.width + 8 * maxHorizontal - 1) / (8 * maxHorizontal));
    const std::size_t mcuRows =
        static_cast<std::size_t>((layout->size.height + 8 * maxVertical - 1) / (8 * maxVertical));
    // Example: 100 x 75 with sampling (2,2), (1,1), (1,1) gives 7 MCU columns of 16 pixels and 5
    // MCU rows, so blocks = 140 + 35 + 35 = 210 and the result is 26880 bytes.
    std::size_t blocks = 0;
    for (const auto& [horizontal, vertical] : layout->sampling)
        blocks += mcuColumns * static_cast<std::size_t>(horizontal) * mcuRows *
                  static_cast<std::size_t>(vertical);
    return blocks * 64 * 2;
}

int jpegScaleFor(ImageSize trueSize, SizeHint hint)
{
    // With no hint the picture decodes at full size.
    if (hint.none())
        return 8;
    auto scaled = [](int side, int eighths) {
        // Rounds up, matching ceil(side * M / 8); long long keeps the product from overflowing an
        // int.
        return (static_cast<long long>(side) * eighths + 7) / 8;
    };
    // The first M whose sides both reach the hint is the smallest. Example: 4000 x 3000 with hint
    // 600 x 400: M = 1 gives 500 wide, too narrow, and M = 2 gives 1000 x 750, so 2.
    for (int eighths = 1; eighths < 8; ++eighths) {
        if (scaled(trueSize.width, eighths) >= hint.minWidth &&
            scaled(trueSize.height, eighths) >= hint.minHeight)
            return eighths;
    }
    return 8;
}

Result<Image> decodeJpeg(std::span<const std::uint8_t> bytes, SizeHint hint, InkConversion* inks)
{
    if (!looksLikeJpeg(bytes))
        return fail(Reason::NotAJpeg);

    detail::JpegScanSource source; // outlives the decompressor that reads it
    Decompressor jpeg;
    jpeg_decompress_struct& info = jpeg.info;
    // The quiet error manager must be in place before create, since create can already fail
    // through it.
    info.err = detail::jpegQuietErrors(jpeg.errors);
    if (!jpegGuarded(jpeg.errors, [&] { jpeg_create_decompress(&info); }))
        return fail(jpeg.errors.message);
    jpeg.created = true;
    detail::useScanSource(&info, source, bytes);
    jpeg.scanLimit.progress.progress_monitor = checkScanCount;
    jpeg.scanLimit.errors = &jpeg.errors;
    info.progress = &jpeg.scanLimit.progress;
    // libjpeg's own working memory is bounded by the pixel budget, capped at 2^40 bytes.
    info.mem->max_memory_to_use =
        static_cast<long>(std::min<std::size_t>(detail::pixelMemoryBudget(), std::size_t{1} << 40));

    if (!jpegGuarded(jpeg.errors, [&] { jpeg_read_header(&info, TRUE); }))
        return fail(jpeg.errors.message);
    // Sides are capped at 2^30 before the cast, so they stay positive ints, and checkSize then
    // refuses what is too large before any pixel memory is taken.
    const ImageSize trueSize{static_cast<int>(std::min<JDIMENSION>(info.image_width, 1u << 30)),
                             static_cast<int>(std::min<JDIMENSION>(info.image_height, 1u << 30))};
    if (Status size = detail::checkSize(trueSize.width, trueSize.height, "JPEG"); !size)
        return fail(size.error());

    // YCCK is also asked out as CMYK; the Adobe marker alone decides whether the inks come
    // inverted.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    const bool inverted = cmyk && info.saw_Adobe_marker;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    info.dct_method = JDCT_ISLOW;
    info.scale_num = static_cast<unsigned>(jpegScaleFor(trueSize, hint));
    info.scale_denom = 8;

    // A progressive file decoded at 1/8 is read without the scans that
    // cannot change a pixel at that scale.
    if (!jpegGuarded(jpeg.errors, [&] {
            detail::leaveOutUnusedScans(&info, source);
            jpeg_start_decompress(&info);
        }))
        return fail(jpeg.errors.message);
    const int width = static_cast<int>(info.output_width);
    const int height = static_cast<int>(info.output_height);
    // Every colour space other than CMYK and YCCK was asked out as RGB, so any other sample count
    // is refused.
    if (info.output_components != (cmyk ? 4 : 3))
        return fail(Reason::JpegColourSpaceUnsupported);
    // The inks are used only when begin accepts this file's inversion; otherwise cmykRowToRgb
    // converts.
    const InkConversion* profileInks = cmyk && inks && inks->begin(inverted) ? inks : nullptr;

    Result<Image> allocated = detail::allocateImage(width, height, "JPEG");
    if (!allocated)
        return allocated;
    Image image = std::move(allocated).value();

    // Rows are decoded straight into the picture; CMYK goes through one
    // 4-sample row at a time.
    std::vector<JSAMPROW> rows;
    std::vector<std::uint8_t> inkRow;
    try {
        // An allocation failure here becomes a failed Result instead of an escaping exception.
        if (cmyk)
            inkRow.resize(static_cast<std::size_t>(width) * 4);
        else
            rows.resize(static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryToDecodeJpeg);
    }
    // For RGB, each row pointer is the picture's own row, so libjpeg writes without a copy; for
    // CMYK, rows stays empty.
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = image.row(static_cast<int>(y));

    const bool decoded = jpegGuarded(jpeg.errors, [&] {
        if (cmyk) {
            JSAMPROW ink = inkRow.data();
            while (info.output_scanline < info.output_height) {
                // The row about to be read, taken before the call advances output_scanline.
                const JDIMENSION y = info.output_scanline;
                if (jpeg_read_scanlines(&info, &ink, 1) != 1)
                    break;
                if (profileInks)
                    profileInks->convertRow(ink, image.row(static_cast<int>(y)), width);
                else
                    cmykRowToRgb(ink, image.row(static_cast<int>(y)), width, inverted);
            }
        } else {
            while (info.output_scanline < info.output_height) {
                const JDIMENSION y = info.output_scanline;
                // Asks for every remaining row; libjpeg may return fewer per call, so the loop
                // resumes from output_scanline, and it stops on a call that yields none.
                if (jpeg_read_scanlines(&info, rows.data() + y, info.output_height - y) == 0)
                    break;
            }
        }
        // Finishing also runs inside the guard, so an error there still fails the decode.
        jpeg_finish_decompress(&info);
    });
    if (!decoded)
        return fail(jpeg.errors.message);
    return image;
}

Result<std::vector<std::uint8_t>> encodeJpeg(const Image& image, int quality)
{
    if (image.empty())
        return fail(Reason::EmptyPictureAsJpeg);
    Compressor jpeg;
    jpeg_compress_struct& info = jpeg.info;
    info.err = detail::jpegQuietErrors(jpeg.errors);
    if (!jpegGuarded(jpeg.errors, [&] { jpeg_create_compress(&info); }))
        return fail(jpeg.errors.message);
    jpeg.created = true;
    // libjpeg allocates and grows its own buffer, storing the pointer and length in the
    // Compressor, which frees it.
    jpeg_mem_dest(&info, &jpeg.buffer, &jpeg.size);
    info.image_width = static_cast<JDIMENSION>(image.width());
    info.image_height = static_cast<JDIMENSION>(image.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Quality 0..10 becomes libjpeg quality in steps of 10; for example, 7 gives 70.
    const int clamped = std::clamp(quality, 0, 10);

    const bool encoded = jpegGuarded(jpeg.errors, [&] {
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 10 * clamped, FALSE);
        jpeg_start_compress(&info, TRUE);
        // Rows are fed 16 at a time straight from the picture; the const_cast only meets libjpeg's
        // non-const row type.
        constexpr JDIMENSION kBatch = 16;
        JSAMPROW batch[kBatch];
        while (info.next_scanline < info.image_height) {
            const JDIMENSION first = info.next_scanline;
            const JDIMENSION count = std::min(kBatch, info.image_height - first);
            for (JDIMENSION i = 0; i < count; ++i)
                batch[i] = const_cast<JSAMPROW>(image.row(static_cast<int>(first + i)));
            jpeg_write_scanlines(&info, batch, count);
        }
        jpeg_finish_compress(&info);
    });
    if (!encoded)
        return fail(jpeg.errors.message);
    try {
        // The output is copied out because the Compressor frees libjpeg's buffer on return.
        return std::vector<std::uint8_t>(jpeg.buffer, jpeg.buffer + jpeg.size);
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryToEncodeJpeg);
    }
}

Status writeJpegFile(const std::string& path, const Image& image, int quality)
{
    Result<std::vector<std::uint8_t>> bytes = encodeJpeg(image, quality);
    if (!bytes)
        return fail(bytes.error());
    return detail::writeFile(path, *bytes);
}

} // namespace pf::imaging
