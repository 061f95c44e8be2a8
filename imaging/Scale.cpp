/*
 * scaleImage checks the requested size and clones the source when the size is unchanged.
 * Otherwise, for each output row it builds the weighted sum of its source rows in one 32-bit
 * buffer. horizontalPass then weighs the columns and divides once by the product of both filter
 * totals. A lack of memory gives an empty Image.
 */
#include "imaging/Scale.h"

#include "imaging/detail/AreaFilter.h"

#include <cstdint>
#include <new>
#include <vector>

// The arithmetic lives in detail/AreaFilter.h, shared with RowScaler.h.

namespace pf::imaging {

using detail::accumulateRow;
using detail::AxisFilter;
using detail::Divider;
using detail::horizontalPass;
using detail::makeFilter;
using detail::startRow;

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
        // The single division uses both axis totals together, so the result is rounded once.
        const Divider divider(std::uint64_t{columns.total} * rows.total);
        // One buffer as long as a source row is reused for every output row, because startRow
        // overwrites it.
        std::vector<std::uint32_t> sum(sourceLength);
        Image target = Image::uninitialised(width, height);

        for (int y = 0; y < height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y);
            const std::uint32_t* weights = rows.weights.data() + rows.offset[at];
            const int firstRow = rows.first[at];
            // The first tap starts the sum and the rest accumulate: with count 2, rows first and
            // first+1 take weights[0] and weights[1].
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
