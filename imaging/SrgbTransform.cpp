#include "imaging/SrgbTransform.h"

#include "common/Reasons.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include <lcms2.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pf::imaging {

namespace {

// Owners of Little CMS handles, so every exit path closes them.
struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using ProfileHandle = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using TransformHandle = std::unique_ptr<void, TransformDeleter>;

cmsUInt32Number lcmsFormat(PixelLayout layout)
{
    switch (layout) {
    case PixelLayout::Rgb:
        return TYPE_RGB_8;
    case PixelLayout::Cmyk:
        return TYPE_CMYK_8;
    case PixelLayout::CmykInverted:
        return TYPE_CMYK_8_REV;
    }
    return TYPE_RGB_8;
}

enum class Optimise { Yes, No };

// Perceptual, as viewers show pictures: a matrix profile gives the same as
// relative colorimetric, a table-based one (CMYK) maps its gamut gently.
// The one-pixel cache is left out: it is the only state a transform changes
// while it converts, so without it one transform serves every thread.
// Unoptimised, a transform is made in a quarter of the time and converts a
// few thousand pixels as quickly as the optimised one is made: the form for
// a measure taken once.
TransformHandle makeTransform(cmsHPROFILE from, cmsUInt32Number inFormat,
                              Optimise optimise = Optimise::Yes)
{
    const ProfileHandle srgb(cmsCreate_sRGBProfile());
    if (!srgb)
        return nullptr;
    const cmsUInt32Number flags =
        cmsFLAGS_NOCACHE | (optimise == Optimise::No ? cmsFLAGS_NOOPTIMIZE : 0);
    return TransformHandle(
        cmsCreateTransform(from, inFormat, srgb.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, flags));
}

// Whether no value of a differs from b's by more than levels.
bool within(int levels, const std::uint8_t* a, const std::uint8_t* b, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (std::abs(int{a[i]} - int{b[i]}) > levels)
            return false;
    return true;
}

// The values 0, 17, ..., 255 of each channel in every combination: a grid
// that stands for the whole colour cube when conversions are compared.
std::vector<std::uint8_t> colourGrid()
{
    std::vector<std::uint8_t> grid;
    grid.reserve(16 * 16 * 16 * 3);
    for (int red = 0; red < 16; ++red)
        for (int green = 0; green < 16; ++green)
            for (int blue = 0; blue < 16; ++blue)
                for (int value : {red, green, blue})
                    grid.push_back(static_cast<std::uint8_t>(value * 17));
    return grid;
}

// Fixed point with 14 fractional bits, as Little CMS's own 8-bit matrix
// path: the products of a 3 x 3 matrix stay well inside 32 bits.
constexpr int kFractionBits = 14;
constexpr std::int32_t kOne = 1 << kFractionBits;
// The largest matrix coefficient the tables take: three products of a light
// of at most kOne and a coefficient of at most this stay below 2^31.
// ProPhoto RGB, the widest camera space, needs 2.04; a profile beyond it
// converts through Little CMS.
constexpr double kMaxCoefficient = 2.5;
static_assert(3.0 * kOne * (kMaxCoefficient * kOne + 1) + kOne < 2147483647.0);

#if defined(__x86_64__)
// One channel of eight interleaved RGB pixels (their bytes 0..15 in low,
// 16..23 in high), picked by the two shuffles and looked up in table.
__attribute__((target("avx2"))) __m256i gatherChannel(__m128i low, __m128i high, __m128i pickLow,
                                                      __m128i pickHigh, const std::int32_t* table)
{
    const __m128i values =
        _mm_or_si128(_mm_shuffle_epi8(low, pickLow), _mm_shuffle_epi8(high, pickHigh));
    return _mm256_i32gather_epi32(table, _mm256_cvtepu8_epi32(values), 4);
}
#endif

} // namespace

struct SrgbTransform::LcmsTransform {
    TransformHandle handle;
};

// An RGB matrix profile's conversion: each stored value to linear light by
// the profile's tone curve, the 3 x 3 matrix from its primaries to sRGB's
// (white point adaptation included), linear light to sRGB's encoding.
struct SrgbTransform::MatrixTables {
    std::array<std::array<std::int32_t, 256>, 3> linear{};
    std::array<std::array<std::int32_t, 3>, 3> matrix{};
    // Three bytes past the last level: the wide path reads four bytes at
    // each level and keeps the first.
    std::array<std::uint8_t, kOne + 4> encoded{};

    // The tables of a matrix profile from Little CMS, or null when the
    // profile converts through a table of its own (a LUT-based profile).
    static std::unique_ptr<MatrixTables> make(cmsHPROFILE from)
    {
        if (!cmsIsMatrixShaper(from) || cmsIsCLUT(from, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT))
            return nullptr;
        const cmsTagSignature curveTags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
        auto tables = std::make_unique<MatrixTables>();
        for (std::size_t channel = 0; channel < 3; ++channel) {
            const auto* curve =
                static_cast<const cmsToneCurve*>(cmsReadTag(from, curveTags[channel]));
            if (!curve)
                return nullptr;
            for (std::size_t value = 0; value < 256; ++value) {
                // Light beyond 0..1 is clipped as Little CMS's 8-bit path
                // clips it; a curve that gives no number is left to it.
                const float light =
                    cmsEvalToneCurveFloat(curve, static_cast<cmsFloat32Number>(value) / 255);
                if (!std::isfinite(light))
                    return nullptr;
                tables->linear[channel][value] =
                    static_cast<std::int32_t>(std::lround(std::clamp(light, 0.0f, 1.0f) * kOne));
            }
        }
        // The matrix's columns: the profile's pure primaries in linear sRGB,
        // as Little CMS converts them (sRGB's primaries with a linear curve).
        cmsCIExyY white;
        cmsWhitePointFromTemp(&white, 6504);
        const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
        cmsToneCurve* straight = cmsBuildGamma(nullptr, 1.0);
        if (!straight)
            return nullptr;
        cmsToneCurve* straights[3] = {straight, straight, straight};
        const ProfileHandle linearSrgb(cmsCreateRGBProfile(&white, &primaries, straights));
        cmsFreeToneCurve(straight);
        if (!linearSrgb)
            return nullptr;
        const TransformHandle toLinear(cmsCreateTransform(from, TYPE_RGB_DBL, linearSrgb.get(),
                                                          TYPE_RGB_DBL, INTENT_PERCEPTUAL,
                                                          cmsFLAGS_NOCACHE));
        if (!toLinear)
            return nullptr;
        for (std::size_t column = 0; column < 3; ++column) {
            double primary[3] = {0, 0, 0};
            primary[column] = 1;
            double converted[3];
            cmsDoTransform(toLinear.get(), primary, converted, 1);
            for (std::size_t row = 0; row < 3; ++row) {
                if (!(std::abs(converted[row]) <= kMaxCoefficient))
                    return nullptr;
                tables->matrix[row][column] =
                    static_cast<std::int32_t>(std::lround(converted[row] * kOne));
            }
        }
        // IEC 61966-2-1's curve, the one cmsCreate_sRGBProfile uses. Each
        // linear level takes the 8-bit value whose light lies nearest: the
        // value rises past each midpoint between two values' light, found
        // with the curve itself rather than its costlier inverse.
        const cmsFloat64Number srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        cmsToneCurve* decode = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
        if (!decode)
            return nullptr;
        std::size_t value = 0;
        for (std::size_t level = 0; level <= kOne; ++level) {
            const double light = static_cast<double>(level) / kOne;
            while (value < 255 &&
                   cmsEvalToneCurveFloat(decode, static_cast<cmsFloat32Number>(
                                                     (static_cast<double>(value) + 0.5) / 255)) <
                       light)
                ++value;
            tables->encoded[level] = static_cast<std::uint8_t>(value);
        }
        cmsFreeToneCurve(decode);
        return tables;
    }

    void convert(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const
    {
#if defined(__x86_64__)
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide) {
            const std::size_t done = convertEightAtATime(in, out, pixels);
            in += done * 3;
            out += done * 3;
            pixels -= done;
        }
#endif
        convertOneByOne(in, out, pixels);
    }

    // Written out channel by channel, with the tables and the matrix in
    // locals: the compiler keeps them in registers, about a third of the
    // instructions of the loop over channels.
    void convertOneByOne(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const
    {
        const std::int32_t* toRed = linear[0].data();
        const std::int32_t* toGreen = linear[1].data();
        const std::int32_t* toBlue = linear[2].data();
        const std::uint8_t* encode = encoded.data();
        const std::int32_t m00 = matrix[0][0], m01 = matrix[0][1], m02 = matrix[0][2];
        const std::int32_t m10 = matrix[1][0], m11 = matrix[1][1], m12 = matrix[1][2];
        const std::int32_t m20 = matrix[2][0], m21 = matrix[2][1], m22 = matrix[2][2];
        const auto level = [](std::int32_t value) {
            value = (value + kOne / 2) >> kFractionBits;
            return static_cast<std::size_t>(value < 0 ? 0 : value > kOne ? kOne : value);
        };
        for (std::size_t i = 0; i < pixels; ++i, in += 3, out += 3) {
            const std::int32_t red = toRed[in[0]];
            const std::int32_t green = toGreen[in[1]];
            const std::int32_t blue = toBlue[in[2]];
            out[0] = encode[level(m00 * red + m01 * green + m02 * blue)];
            out[1] = encode[level(m10 * red + m11 * green + m12 * blue)];
            out[2] = encode[level(m20 * red + m21 * green + m22 * blue)];
        }
    }

#if defined(__x86_64__)
    // The same integer arithmetic on eight pixels at once, so the bytes are
    // those of convertOneByOne: nine multiplications a pixel bound the
    // scalar loop, which AVX2 does eight lanes at a time, and the tables are
    // read by gathers. Converts whole groups of eight and returns how many
    // pixels it converted; in may equal out, since each group is read before
    // it is written and nothing past it is written.
    __attribute__((target("avx2"))) std::size_t
    convertEightAtATime(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const
    {
        // Picking one channel of eight interleaved pixels: bytes 0..15 and
        // 16..23 of the group, each channel's eight values in order.
        const __m128i redLow =
            _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        const __m128i redHigh =
            _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, -1, -1, -1, -1, -1, -1, -1, -1);
        const __m128i greenLow =
            _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        const __m128i greenHigh =
            _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, -1, -1, -1, -1, -1, -1, -1, -1);
        const __m128i blueLow =
            _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
        const __m128i blueHigh =
            _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, -1, -1, -1, -1, -1, -1, -1, -1);
        // From a lane of four pixels as 0x00BBGGRR to twelve bytes R G B.
        const __m256i interleave =
            _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5,
                             6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        __m256i coefficient[3][3];
        for (std::size_t row = 0; row < 3; ++row) {
            for (std::size_t column = 0; column < 3; ++column)
                coefficient[row][column] = _mm256_set1_epi32(matrix[row][column]);
        }
        const __m256i half = _mm256_set1_epi32(kOne / 2);
        const __m256i none = _mm256_setzero_si256();
        const __m256i full = _mm256_set1_epi32(kOne);
        const __m256i lowByte = _mm256_set1_epi32(0xFF);
        const int* encode = reinterpret_cast<const int*>(encoded.data());
        std::size_t done = 0;
        for (; done + 8 <= pixels; done += 8, in += 24, out += 24) {
            const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i high = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 16));
            const __m256i red = gatherChannel(low, high, redLow, redHigh, linear[0].data());
            const __m256i green = gatherChannel(low, high, greenLow, greenHigh, linear[1].data());
            const __m256i blue = gatherChannel(low, high, blueLow, blueHigh, linear[2].data());
            __m256i encoded8[3];
            for (std::size_t row = 0; row < 3; ++row) {
                __m256i sum = _mm256_add_epi32(
                    _mm256_add_epi32(_mm256_mullo_epi32(coefficient[row][0], red),
                                     _mm256_mullo_epi32(coefficient[row][1], green)),
                    _mm256_add_epi32(_mm256_mullo_epi32(coefficient[row][2], blue), half));
                sum = _mm256_min_epi32(
                    _mm256_max_epi32(_mm256_srai_epi32(sum, kFractionBits), none), full);
                encoded8[row] = _mm256_and_si256(_mm256_i32gather_epi32(encode, sum, 1), lowByte);
            }
            const __m256i packed = _mm256_shuffle_epi8(
                _mm256_or_si256(encoded8[0], _mm256_or_si256(_mm256_slli_epi32(encoded8[1], 8),
                                                             _mm256_slli_epi32(encoded8[2], 16))),
                interleave);
            // Twelve bytes a lane, stored as eight and four: a sixteen-byte
            // store would overwrite the next group before it is read.
            const __m128i first = _mm256_castsi256_si128(packed);
            const __m128i second = _mm256_extracti128_si256(packed, 1);
            const std::uint32_t firstTail = static_cast<std::uint32_t>(_mm_extract_epi32(first, 2));
            const std::uint32_t secondTail =
                static_cast<std::uint32_t>(_mm_extract_epi32(second, 2));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), first);
            std::memcpy(out + 8, &firstTail, 4);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 12), second);
            std::memcpy(out + 20, &secondTail, 4);
        }
        return done;
    }
#endif
};

SrgbTransform::SrgbTransform(SrgbTransform&&) noexcept = default;
SrgbTransform& SrgbTransform::operator=(SrgbTransform&&) noexcept = default;
SrgbTransform::~SrgbTransform() = default;

Result<SrgbTransform> SrgbTransform::make(std::span<const std::uint8_t> profile, PixelLayout layout)
{
    if (profile.empty())
        return fail(Reason::ColourProfileIncomplete);
    if (profile.size() > std::numeric_limits<cmsUInt32Number>::max())
        return fail(Reason::ColourProfileUnreadable);
    const ProfileHandle from(
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
    if (!from)
        return fail(Reason::ColourProfileUnreadable);
    // The header's signatures come from the file as they are, so they are
    // read as numbers: a value outside Little CMS's enumerations is no valid
    // enumerator.
    const auto deviceClass = static_cast<std::uint32_t>(cmsGetDeviceClass(from.get()));
    if (deviceClass != cmsSigInputClass && deviceClass != cmsSigDisplayClass &&
        deviceClass != cmsSigOutputClass && deviceClass != cmsSigColorSpaceClass)
        return fail(Reason::ColourProfileNotForPictures);
    const auto space = static_cast<std::uint32_t>(cmsGetColorSpace(from.get()));
    const bool cmykLayout = layout != PixelLayout::Rgb;
    const bool grey = space == cmsSigGrayData && !cmykLayout;
    if (!grey && space != static_cast<std::uint32_t>(cmykLayout ? cmsSigCmykData : cmsSigRgbData))
        return fail(Reason::ColourProfileWrongColourSpace);

    SrgbTransform made;
    made.m_layout = layout;
    try {
        if (grey) {
            // A grey picture arrives with equal channels: one tone curve,
            // taken from the conversion of every grey level, serves each
            // channel.
            const TransformHandle transform = makeTransform(from.get(), TYPE_GRAY_8);
            if (!transform)
                return fail(Reason::ColourProfileNotConvertible);
            std::array<std::uint8_t, 256> levels{};
            for (int level = 0; level < 256; ++level)
                levels[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(level);
            std::array<std::uint8_t, 256 * 3> converted{};
            cmsDoTransform(transform.get(), levels.data(), converted.data(), 256);
            made.m_curve = std::make_unique<std::array<std::uint8_t, 256>>();
            for (std::size_t level = 0; level < 256; ++level)
                (*made.m_curve)[level] = converted[level * 3 + 1];
            made.m_identity = within(1, levels.data(), made.m_curve->data(), 256);
            return made;
        }
        if (layout == PixelLayout::Rgb) {
            // Little CMS's own conversion of the grid, the measure for what
            // follows.
            const TransformHandle reference = makeTransform(from.get(), TYPE_RGB_8, Optimise::No);
            if (!reference)
                return fail(Reason::ColourProfileNotConvertible);
            const std::vector<std::uint8_t> grid = colourGrid();
            std::vector<std::uint8_t> converted(grid.size());
            cmsDoTransform(reference.get(), grid.data(), converted.data(),
                           static_cast<cmsUInt32Number>(grid.size() / 3));
            // A profile that keeps every value of the grid (within Little
            // CMS's rounding) is sRGB for every purpose here.
            made.m_identity = within(1, grid.data(), converted.data(), grid.size());
            if (made.m_identity)
                return made;
            // The tables serve where they agree with Little CMS, within its
            // rounding.
            made.m_matrix = MatrixTables::make(from.get());
            if (made.m_matrix) {
                std::vector<std::uint8_t> tabled(grid.size());
                made.m_matrix->convert(grid.data(), tabled.data(), grid.size() / 3);
                if (within(2, converted.data(), tabled.data(), grid.size()))
                    return made;
                made.m_matrix.reset();
            }
        }
        TransformHandle transform = makeTransform(from.get(), lcmsFormat(layout));
        if (!transform)
            return fail(Reason::ColourProfileNotConvertible);
        made.m_transform = std::make_unique<LcmsTransform>(LcmsTransform{std::move(transform)});
    } catch (const std::bad_alloc&) {
        return fail(Reason::ColourProfileNotConvertible);
    }
    return made;
}

ConversionPath SrgbTransform::path() const
{
    if (m_identity)
        return ConversionPath::Identity;
    if (m_matrix)
        return ConversionPath::Matrix;
    if (m_curve)
        return ConversionPath::GreyCurve;
    return ConversionPath::LittleCms;
}

void SrgbTransform::convert(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const
{
    if (m_identity) {
        if (in != out)
            std::memmove(out, in, pixels * 3);
        return;
    }
    if (m_matrix) {
        m_matrix->convert(in, out, pixels);
        return;
    }
    if (m_curve) {
        const std::array<std::uint8_t, 256>& curve = *m_curve;
        for (std::size_t i = 0; i < pixels * 3; ++i)
            out[i] = curve[in[i]];
        return;
    }
    // Little CMS counts pixels in 32 bits. It converts in place when the
    // pixel sizes agree (RGB to RGB): it reads each pixel before it writes it.
    constexpr std::size_t kSlice = std::size_t{1} << 24;
    const std::size_t inBytes = m_layout == PixelLayout::Rgb ? 3 : 4;
    while (pixels > 0) {
        const std::size_t slice = std::min(pixels, kSlice);
        cmsDoTransform(m_transform->handle.get(), in, out, static_cast<cmsUInt32Number>(slice));
        in += slice * inBytes;
        out += slice * 3;
        pixels -= slice;
    }
}

void SrgbTransform::convert(Image& image) const
{
    if (!image.empty())
        convert(image.data(), image.data(),
                static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
}

} // namespace pf::imaging
