#include "imaging/Scale.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

// Two separable passes. The vertical pass runs first, once per output row: it
// adds up the weighted source rows that row needs (a multiply-add over whole
// rows, which the compiler vectorises), so each source pixel is touched about
// once however large the picture. The horizontal pass then works on the
// already reduced row.
//
// Weights are 14-bit fixed point summing exactly to 1 << 14. The vertical sum
// (at most 255 << 14) is kept as 8.8 fixed point in 16 bits for the
// horizontal pass, whose sum (at most 255 << 22) still fits 32 bits.

namespace pf::imaging {

namespace {

constexpr int kWeightBits = 14;
constexpr std::uint32_t kOne = 1u << kWeightBits;

// For every output position: the first source position and its weights.
struct AxisFilter {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<std::size_t> offset; // into weights
    std::vector<std::uint32_t> weights;

    void add(int start, const std::vector<std::uint32_t>& taps)
    {
        first.push_back(start);
        count.push_back(static_cast<int>(taps.size()));
        offset.push_back(weights.size());
        weights.insert(weights.end(), taps.begin(), taps.end());
    }
};

// Scales raw weights (summing to `total`) to 14 bits summing exactly to kOne;
// the rounding remainder goes to the largest weight.
std::vector<std::uint32_t> normalise(const std::vector<std::int64_t>& raw, std::int64_t total)
{
    std::vector<std::uint32_t> taps(raw.size());
    std::uint32_t sum = 0;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        taps[i] = static_cast<std::uint32_t>((raw[i] * kOne + total / 2) / total);
        sum += taps[i];
        if (raw[i] > raw[largest])
            largest = i;
    }
    taps[largest] += kOne - sum; // unsigned wrap makes this a subtraction too
    return taps;
}

AxisFilter makeFilter(int sourceLength, int targetLength)
{
    AxisFilter filter;
    const std::int64_t source = sourceLength;
    const std::int64_t target = targetLength;
    std::vector<std::int64_t> raw;
    for (std::int64_t i = 0; i < target; ++i) {
        raw.clear();
        if (target == source) {
            filter.add(static_cast<int>(i), {kOne});
        } else if (target < source) {
            // Output pixel i covers [i * source, (i + 1) * source) and source
            // pixel j covers [j * target, (j + 1) * target), both measured in
            // units of 1 / target source pixels; the overlap is the weight.
            const std::int64_t begin = i * source;
            const std::int64_t end = begin + source;
            const std::int64_t firstPixel = begin / target;
            const std::int64_t lastPixel = (end - 1) / target;
            for (std::int64_t j = firstPixel; j <= lastPixel; ++j)
                raw.push_back(std::min(end, (j + 1) * target) - std::max(begin, j * target));
            filter.add(static_cast<int>(firstPixel), normalise(raw, source));
        } else {
            // Linear interpolation between pixel centres: output centre
            // (i + 0.5) * source / target - 0.5, here times 2 * target.
            const std::int64_t position = (2 * i + 1) * source - target;
            const std::int64_t denominator = 2 * target;
            if (position <= 0) {
                filter.add(0, {kOne});
            } else if (position >= (source - 1) * denominator) {
                filter.add(static_cast<int>(source - 1), {kOne});
            } else {
                const std::int64_t left = position / denominator;
                const std::int64_t fraction = position % denominator;
                raw = {denominator - fraction, fraction};
                filter.add(static_cast<int>(left), normalise(raw, denominator));
            }
        }
    }
    return filter;
}

void accumulateRow(std::uint32_t* __restrict sum, const std::uint8_t* __restrict row,
                   std::uint32_t weight, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        sum[i] += weight * row[i];
}

void startRow(std::uint32_t* __restrict sum, const std::uint8_t* __restrict row,
              std::uint32_t weight, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        sum[i] = weight * row[i];
}

void narrowRow(std::uint16_t* __restrict out, const std::uint32_t* __restrict sum,
               std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<std::uint16_t>((sum[i] + 32) >> 6);
}

void horizontalPass(const AxisFilter& filter, const std::uint16_t* in, std::uint8_t* out, int width)
{
    constexpr std::uint32_t kHalf = 1u << 21;
    for (int x = 0; x < width; ++x, out += 3) {
        const std::uint32_t* weights =
            filter.weights.data() + filter.offset[static_cast<std::size_t>(x)];
        const std::uint16_t* pixel =
            in + static_cast<std::size_t>(filter.first[static_cast<std::size_t>(x)]) * 3;
        std::uint32_t red = kHalf, green = kHalf, blue = kHalf;
        const int taps = filter.count[static_cast<std::size_t>(x)];
        for (int k = 0; k < taps; ++k, pixel += 3) {
            red += weights[k] * pixel[0];
            green += weights[k] * pixel[1];
            blue += weights[k] * pixel[2];
        }
        out[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(red >> 22, 255));
        out[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(green >> 22, 255));
        out[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(blue >> 22, 255));
    }
}

} // namespace

Image scaleImage(const Image& source, int width, int height)
{
    if (source.empty() || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return {};
    try {
        if (width == source.width() && height == source.height())
            return source.clone();

        const AxisFilter columns = makeFilter(source.width(), width);
        const AxisFilter rows = makeFilter(source.height(), height);
        const std::size_t sourceLength = source.stride();
        std::vector<std::uint32_t> sum(sourceLength);
        std::vector<std::uint16_t> narrowed(sourceLength);
        Image target = Image::uninitialised(width, height);

        for (int y = 0; y < height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y);
            const std::uint32_t* weights = rows.weights.data() + rows.offset[at];
            const int firstRow = rows.first[at];
            startRow(sum.data(), source.row(firstRow), weights[0], sourceLength);
            for (int k = 1; k < rows.count[at]; ++k)
                accumulateRow(sum.data(), source.row(firstRow + k), weights[k], sourceLength);
            narrowRow(narrowed.data(), sum.data(), sourceLength);
            horizontalPass(columns, narrowed.data(), target.row(y), width);
        }
        return target;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace pf::imaging
