#pragma once
// The arithmetic of the area-averaging scaler, shared by the scaler of whole
// pictures (Scale.h) and the one fed row by row (RowScaler.h), so both give
// the same bytes.
//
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
// Because the sums are exact, neither the order in which source rows are
// added nor a mirror or transposition of the picture changes a byte: the
// weights of a mirrored axis are the mirrored weights.
//
// Sizes: a vertical sum is at most 255 * 65534 (32 bits); the horizontal sum
// multiplies that by at most 65534 again (64 bits, below 2^41).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace pf::imaging::detail {

// For every output position: the first source position and its weights.
// The weights of every output position sum to `total`.
struct AxisFilter {
    std::uint32_t total = 1;
    std::vector<int> first;
    std::vector<int> count;
    std::vector<std::size_t> offset; // into weights
    std::vector<std::uint32_t> weights;

    void add(std::int64_t start, std::initializer_list<std::int64_t> taps);
    void begin(std::int64_t start);
    void addTap(std::int64_t weight);
};

// The filter from sourceLength to targetLength pixels (both 1..kMaxSide).
// Throws std::bad_alloc.
AxisFilter makeFilter(int sourceLength, int targetLength);

// sum = weight * row, and sum += weight * row, over length values.
void startRow(std::uint32_t* __restrict sum, const std::uint8_t* __restrict row,
              std::uint32_t weight, std::size_t length);
void accumulateRow(std::uint32_t* __restrict sum, const std::uint8_t* __restrict row,
                   std::uint32_t weight, std::size_t length);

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

// One output row of width pixels from a row of vertical sums.
void horizontalPass(const AxisFilter& filter, const Divider& divider, const std::uint32_t* in,
                    std::uint8_t* out, int width);

} // namespace pf::imaging::detail
