/*
 * Turns or mirrors a JPEG through libjpeg-turbo without re-encoding it, and copies EXIF, ICC and
 * comment segments from one JPEG into another. Each path that writes bytes ends with
 * resetExifOrientation, which walks the segments up to the first scan and writes orientation 1
 * into the IFD0 of every EXIF segment it can parse. transformJpegLosslessly reads the header and
 * checks the MCU grid before it calls tjTransform, and TurboHandle owns the libjpeg-turbo handle
 * and output buffer on every return path.
 */
#include "imaging/jpeg/JpegTransform.h"

#include "common/Reasons.h"
#include "imaging/detail/Bytes.h"
#include "imaging/jpeg/JpegSegments.h"

#include <cstring>
#include <new>
#include <string>

#include <turbojpeg.h>

// Marker layout after ITU T.81 annex B; the EXIF block after the Exif 2.32
// standard (CIPA DC-008), section 4.6: "Exif\0\0", then a TIFF header and
// IFD0, whose entries are 12 bytes: tag, type, count, value.

namespace pf::imaging {

namespace {

using detail::be16;
using detail::has;

using detail::isExifSegment;
using detail::isIccSegment;
using detail::JpegSegment;
using detail::walkJpegSegments;

// Sets the orientation in one EXIF segment's TIFF block; true when found.
bool resetOrientationAt(std::uint8_t* tiff, std::size_t size)
{
    const std::span<const std::uint8_t> block(tiff, size);
    if (size < 8)
        return false;
    // II marks little-endian and MM big-endian; any other start means no TIFF header, and nothing
    // is written.
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return false;
    auto read16 = [&](std::size_t at) {
        return little ? detail::le16(block, at) : be16(block, at);
    };
    auto read32 = [&](std::size_t at) {
        return little ? detail::le32(block, at) : detail::be32(block, at);
    };
    // IFD0's offset counts from the start of the TIFF header, as do the entries; the has checks
    // keep every read and both written bytes inside the segment.
    const std::size_t ifd = read32(4);
    if (!has(block, ifd, 2))
        return false;
    const std::size_t entries = read16(ifd);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        if (!has(block, entry, 12))
            return false;
        // 0x0112 is the EXIF Orientation tag.
        if (read16(entry) != 0x0112)
            continue;
        // SHORT, count 1: the value sits in the first two bytes of the field.
        if (read16(entry + 2) != 3)
            return false;
        // Value 1 is written as 01 00 in little-endian order and as 00 01 in big-endian order.
        tiff[entry + 8] = little ? 1 : 0;
        tiff[entry + 9] = little ? 0 : 1;
        return true;
    }
    return false;
}

// Frees libjpeg-turbo's output buffer and handle on each return, the early failures after
// tjInitTransform included.
struct TurboHandle {
    tjhandle handle = nullptr;
    unsigned char* output = nullptr;
    ~TurboHandle()
    {
        if (output)
            tjFree(output);
        if (handle)
            tjDestroy(handle);
    }
};

} // namespace

bool resetExifOrientation(std::vector<std::uint8_t>& jpeg)
{
    std::vector<JpegSegment> exif;
    // Segments in front of any damage are still handled.
    (void)walkJpegSegments(jpeg, [&](const JpegSegment& segment) {
        if (isExifSegment(jpeg, segment))
            exif.push_back(segment);
        return true;
    });
    bool found = false;
    for (const JpegSegment& segment : exif) {
        // start + 4 skips the FF, the marker and the length field; isExifSegment made sure the
        // identifier fits, so the size computed below cannot wrap.
        const std::size_t tiff = segment.start + 4 + sizeof kExifId;
        // The |= keeps going through every EXIF segment; the result is true when any one of them
        // held a SHORT orientation tag.
        found |= resetOrientationAt(jpeg.data() + tiff, segment.start + segment.length - tiff);
    }
    return found;
}

Result<LosslessTurn> turnJpegLosslessly(std::span<const std::uint8_t> jpeg, int angleDegrees)
{
    const int angle = normaliseAngle(angleDegrees);
    // An angle that is no multiple of 90 fails before the bytes are looked at.
    if (angle % 90 != 0)
        return fail(Reason::TurnNotMultipleOf90);
    return transformJpegLosslessly(jpeg, turnBy(angle));
}

Result<LosslessTurn> transformJpegLosslessly(std::span<const std::uint8_t> jpeg,
                                             PixelTransform transform)
{
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
        return fail(Reason::NotAJpeg);

    TurboHandle turbo;
    turbo.handle = tjInitTransform();
    if (!turbo.handle)
        return fail(Reason::CannotStartJpegTurbo);
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    // The header is read even for the identity, so bytes libjpeg-turbo cannot parse fail on every
    // path.
    if (tjDecompressHeader3(turbo.handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                            &width, &height, &subsampling, &colourSpace) != 0)
        return fail(Reason::JpegCannotTurnLosslessly);

    LosslessTurn result;
    try {
        // Nothing to turn: the file is copied unchanged except for its orientation tag.
        if (transform.identity()) {
            result.bytes.assign(jpeg.begin(), jpeg.end());
            resetExifOrientation(result.bytes);
            result.outcome = LosslessTurnOutcome::Turned;
            return result;
        }
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryForJpeg);
    }

    // The eight transforms, as libjpeg-turbo names them, and which edges of
    // the picture each moves away from the right and the bottom. Edge blocks
    // that are not whole MCUs cannot move exactly.
    struct Operation {
        int op;
        bool movesRight;
        bool movesBottom;
    };
    static constexpr Operation kPlain[4] = {{TJXOP_NONE, false, false},
                                            {TJXOP_ROT90, false, true},
                                            {TJXOP_ROT180, true, true},
                                            {TJXOP_ROT270, true, false}};
    // Mirrored first, then turned: a left-right mirror, a transverse (the
    // mirror turned once), a top-bottom mirror, a transpose.
    static constexpr Operation kMirrored[4] = {{TJXOP_HFLIP, true, false},
                                               {TJXOP_TRANSVERSE, true, true},
                                               {TJXOP_VFLIP, false, true},
                                               {TJXOP_TRANSPOSE, false, false}};
    const Operation* const table = transform.mirrored ? kMirrored : kPlain;
    // The double modulo also maps negative turns: -1 gives (-1 + 4) % 4 = 3, a 270 degree turn, or
    // a transpose when mirrored.
    const Operation operation = table[(transform.quarterTurns % 4 + 4) % 4];
    // Keeps the tjMCUWidth and tjMCUHeight lookups below inside their range.
    if (subsampling < 0 || subsampling >= TJ_NUMSAMP)
        return fail(Reason::JpegSubsamplingUnsupported);
    // With 4:2:0 the MCU is 16 x 16: a width of 1000 leaves 8 columns over, so a 180 degree turn,
    // which moves the right edge, stops at the check below, while a 90 degree turn goes on when
    // the height is whole.
    const bool partialRight = width % tjMCUWidth[subsampling] != 0;
    const bool partialBottom = height % tjMCUHeight[subsampling] != 0;
    if ((operation.movesRight && partialRight) || (operation.movesBottom && partialBottom))
        return result; // NotPerfect

    tjtransform turboTransform{};
    turboTransform.op = operation.op;
    // TJXOPT_PERFECT makes tjTransform fail instead of dropping partial edge blocks; the check
    // above turns that case into an outcome rather than an error.
    turboTransform.options = TJXOPT_PERFECT;
    unsigned long outputSize = 0;
    // tjTransform allocates turbo.output itself; TurboHandle frees it after the bytes are copied
    // out.
    if (tjTransform(turbo.handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), 1,
                    &turbo.output, &outputSize, &turboTransform, 0) != 0)
        return fail(Reason::JpegCannotTurnLosslessly);
    try {
        result.bytes.assign(turbo.output, turbo.output + outputSize);
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryToTurn);
    }
    // The pixels are turned now, so the copied EXIF is set to orientation 1 and must not ask for a
    // second turn.
    resetExifOrientation(result.bytes);
    result.outcome = LosslessTurnOutcome::Turned;
    return result;
}

Result<JpegMetadata> readJpegMetadata(std::span<const std::uint8_t> jpeg)
{
    JpegMetadata metadata;
    const auto keep = [&](const JpegSegment& segment) {
        // 0xFE is a comment segment. Each kept segment is copied whole, FF, marker and length
        // included, so insertJpegMetadata can put it back as it stands.
        if (isExifSegment(jpeg, segment) || isIccSegment(jpeg, segment) || segment.marker == 0xFE)
            metadata.segments.emplace_back(jpeg.begin() + static_cast<long>(segment.start),
                                           jpeg.begin() +
                                               static_cast<long>(segment.start + segment.length));
        return true;
    };
    // Only segments in front of the first scan are read; bytes that are no JPEG or end before that
    // scan fail and keep nothing.
    const Status walked = walkJpegSegments(jpeg, keep).status();
    if (!walked)
        return fail(walked.error());
    return metadata;
}

Result<std::vector<std::uint8_t>> insertJpegMetadata(std::span<const std::uint8_t> encoded,
                                                     const JpegMetadata& metadata)
{
    // Insert after the start marker and, when present, the JFIF APP0 that
    // must come first.
    std::size_t insertAt = 2;
    // Returning false stops the walk after the first whole segment, so only an APP0 right behind
    // the start marker moves the insertion point; the Stopped end that follows is no failure.
    const auto afterJfif = [&](const JpegSegment& segment) {
        if (segment.marker == 0xE0 && segment.start == 2)
            insertAt = segment.start + segment.length;
        return false;
    };
    const Status walked = walkJpegSegments(encoded, afterJfif).status();
    if (!walked)
        return fail(walked.error());
    std::vector<std::uint8_t> out;
    try {
        std::size_t total = encoded.size();
        for (const auto& segment : metadata.segments)
            total += segment.size();
        // With the final size reserved, the inserts below do not reallocate, so an allocation
        // failure surfaces here and is caught below.
        out.reserve(total);
        out.insert(out.end(), encoded.begin(), encoded.begin() + static_cast<long>(insertAt));
        for (const auto& segment : metadata.segments)
            out.insert(out.end(), segment.begin(), segment.end());
        out.insert(out.end(), encoded.begin() + static_cast<long>(insertAt), encoded.end());
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryForJpeg);
    }
    // The copied EXIF segments keep their other tags but get orientation 1, as on the other paths
    // that write bytes.
    resetExifOrientation(out);
    return out;
}

} // namespace pf::imaging
