/*
 * Builds per-axis tables of exact integer weights and applies them. makeFilter fills an AxisFilter
 * with add, or with begin followed by addTap calls; startRow and accumulateRow build a row of
 * vertical sums, and horizontalPass reduces that row to output pixels through the Divider.
 */
#include "imaging/detail/AreaFilter.h"

namespace pf::imaging::detail {

void AxisFilter::add(std::int64_t start, std::initializer_list<std::int64_t> taps)
{
    first.push_back(static_cast<int>(start));
    count.push_back(static_cast<int>(taps.size()));
    // The offset is recorded before the taps are appended, so it points at this position's first
    // weight in the shared array.
    offset.push_back(weights.size());
    for (const std::int64_t tap : taps)
        weights.push_back(static_cast<std::uint32_t>(tap));
}

void AxisFilter::begin(std::int64_t start)
{
    first.push_back(static_cast<int>(start));
    count.push_back(0);
    offset.push_back(weights.size());
}

void AxisFilter::addTap(std::int64_t weight)
{
    weights.push_back(static_cast<std::uint32_t>(weight));
    // This extends the position opened by the last begin, so begin must come first: count.back()
    // needs an entry.
    ++count.back();
}

AxisFilter makeFilter(int sourceLength, int targetLength)
{
    AxisFilter filter;
    const std::int64_t source = sourceLength;
    const std::int64_t target = targetLength;
    if (target == source) {
        // Equal lengths give each pixel a single weight of 1 out of a total of 1.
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
            // Example, 5 to 2: output 1 covers [5, 10), firstPixel 5 / 2 = 2, lastPixel 9 / 2 = 4,
            // taps 1, 2, 2, which sum to the source length 5.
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
            // Example, 2 to 5: denominator 10; i = 2 gives 5 * 2 - 5 = 5, so pixel 0 gets 10 - 5
            // and pixel 1 gets 5, halfway between them.
            const std::int64_t position = (2 * i + 1) * source - target;
            // Centres before the first source centre, such as i = 0 giving 2 - 5 = -3, take source
            // pixel 0 whole.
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
        // The divider divides by the product of both axes' totals, so each channel comes out as
        // the area mean, rounded.
        out[0] = divider.rounded(red);
        out[1] = divider.rounded(green);
        out[2] = divider.rounded(blue);
    }
}

} // namespace pf::imaging::detail
