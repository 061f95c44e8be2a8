#include "imaging/Scale.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <vector>

// Two separable passes. The vertical pass runs first, once per output row: it
// adds up the weighted source rows that row needs (a multiply-add over whole
// rows, which the compiler vectorises), so each source pixel is touched about
// once however large the picture. The horizontal pass then works on the
// already reduced row.
//
// Weights are exact integers: when a side shrinks, the overlap of a source
// pixel with an output pixel in units of 1 / target source pixels, so the
// weights of one output pixel sum to the source length; when it grows, the
// interpolation fractions in units of 1 / (2 * target). Nothing is rounded
// until the end, where one division by the product of both axes' sums gives
// the area mean, rounded half up, at every ratio from 1 to kMaxSide. A
// rounded fixed-point weight cannot do that: at 1 : 250 each 14-bit weight is
// 65.5, and at 1 : 32767 most of them would round to 0.
//
// Sizes: a vertical sum is at most 255 * 65534 (32 bits); the horizontal sum
// multiplies that by at most 65534 again (64 bits, below 2^41).

namespace pf::imaging {

namespace {

// For every output position: the first source position and its weights.
// The weights of every output position sum to `total`.
struct AxisFilter {
    std::uint32_t total = 1;
    std::vector<int> first;
    std::vector<int> count;
    std::vector<std::size_t> offset; // into weights
    std::vector<std::uint32_t> weights;

    void add(std::int64_t start, std::initializer_list<std::int64_t> taps)
    {
        first.push_back(static_cast<int>(start));
        count.push_back(static_cast<int>(taps.size()));
        offset.push_back(weights.size());
        for (const std::int64_t tap : taps)
            weights.push_back(static_cast<std::uint32_t>(tap));
    }
    void begin(std::int64_t start)
    {
        first.push_back(static_cast<int>(start));
        count.push_back(0);
        offset.push_back(weights.size());
    }
    void addTap(std::int64_t weight)
    {
        weights.push_back(static_cast<std::uint32_t>(weight));
        ++count.back();
    }
};

AxisFilter makeFilter(int sourceLength, int targetLength)
{
    AxisFilter filter;
    const std::int64_t source = sourceLength;
    const std::int64_t target = targetLength;
    if (target == source) {
        filter.total = 1;
        for (std::int64_t i = 0; i < target; ++i)
            filter.add(i, {1});
    } else if (target < source) {
        // Output pixel i covers [i * source, (i + 1) * source) and source
        // pixel j covers [j * target, (j + 1) * target), both measured in
        // units of 1 / target source pixels; the overlap is the weight.
        filter.total = static_cast<std::uint32_t>(source);
        for (std::int64_t i = 0; i < target; ++i) {
            const std::int64_t begin = i * source;
            const std::int64_t end = begin + source;
            const std::int64_t firstPixel = begin / target;
            const std::int64_t lastPixel = (end - 1) / target;
            filter.begin(firstPixel);
            for (std::int64_t j = firstPixel; j <= lastPixel; ++j)
                filter.addTap(std::min(end, (j + 1) * target) - std::max(begin, j * target));
        }
    } else {
        // Linear interpolation between pixel centres: output centre
        // (i + 0.5) * source / target - 0.5, here times 2 * target.
        const std::int64_t denominator = 2 * target;
        filter.total = static_cast<std::uint32_t>(denominator);
        for (std::int64_t i = 0; i < target; ++i) {
            const std::int64_t position = (2 * i + 1) * source - target;
            if (position <= 0) {
                filter.add(0, {denominator});
            } else if (position >= (source - 1) * denominator) {
                filter.add(source - 1, {denominator});
            } else {
                const std::int64_t fraction = position % denominator;
                filter.add(position / denominator, {denominator - fraction, fraction});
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

// round(numerator / divisor) for a result of 0..255 without a 64-bit
// division per channel: a floating-point estimate, corrected to the exact
// quotient by integer arithmetic (the estimate is off by at most one).
class Divider {
public:
    explicit Divider(std::uint64_t divisor) : m_divisor(divisor), m_inverse(1.0 / divisor) {}

    std::uint8_t rounded(std::uint64_t numerator) const
    {
        const std::uint64_t biased = numerator + m_divisor / 2;
        auto quotient = static_cast<std::uint64_t>(static_cast<double>(biased) * m_inverse);
        if (quotient * m_divisor > biased)
            --quotient;
        else if (biased - quotient * m_divisor >= m_divisor)
            ++quotient;
        return static_cast<std::uint8_t>(std::min<std::uint64_t>(quotient, 255));
    }

private:
    std::uint64_t m_divisor;
    double m_inverse;
};

void horizontalPass(const AxisFilter& filter, const Divider& divider, const std::uint32_t* in,
                    std::uint8_t* out, int width)
{
    for (int x = 0; x < width; ++x, out += 3) {
        const std::uint32_t* weights =
            filter.weights.data() + filter.offset[static_cast<std::size_t>(x)];
        const std::uint32_t* pixel =
            in + static_cast<std::size_t>(filter.first[static_cast<std::size_t>(x)]) * 3;
        std::uint64_t red = 0, green = 0, blue = 0;
        const int taps = filter.count[static_cast<std::size_t>(x)];
        for (int k = 0; k < taps; ++k, pixel += 3) {
            const std::uint64_t weight = weights[k];
            red += weight * pixel[0];
            green += weight * pixel[1];
            blue += weight * pixel[2];
        }
        out[0] = divider.rounded(red);
        out[1] = divider.rounded(green);
        out[2] = divider.rounded(blue);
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
        const Divider divider(std::uint64_t{columns.total} * rows.total);
        std::vector<std::uint32_t> sum(sourceLength);
        Image target = Image::uninitialised(width, height);

        for (int y = 0; y < height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y);
            const std::uint32_t* weights = rows.weights.data() + rows.offset[at];
            const int firstRow = rows.first[at];
            startRow(sum.data(), source.row(firstRow), weights[0], sourceLength);
            for (int k = 1; k < rows.count[at]; ++k)
                accumulateRow(sum.data(), source.row(firstRow + k), weights[k], sourceLength);
            horizontalPass(columns, divider, sum.data(), target.row(y), width);
        }
        return target;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace pf::imaging
