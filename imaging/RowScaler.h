#pragma once
// RowScaler: scales a picture to a new size while its rows arrive one by
// one, so a decoder never holds the whole source picture. It gives the same
// bytes as scaleImage (Scale.h) on the whole picture: the same exact sums,
// the same one rounding. Besides the output it holds the running sums of
// the output rows that the current source row feeds (two for a reduction).
//
// Rows may arrive bottom row first (a bitmap stored bottom-up): the scaler
// then scales the mirrored picture and places each output row mirrored,
// which is the same picture to the byte (see detail/AreaFilter.h).

#include "common/Result.h"
#include "imaging/Image.h"
#include "imaging/ImageSize.h"
#include "imaging/detail/AreaFilter.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace pf::imaging {

enum class RowOrder { TopDown, BottomUp };

class RowScaler {
public:
    // A scaler from source to target (sides 1..kMaxSide); fails with a
    // reason when the target picture or the sums do not fit in memory (the
    // reason names the picture's format, "PNG").
    static Result<RowScaler> make(ImageSize source, ImageSize target, RowOrder order,
                                  const char* format);

    RowScaler(RowScaler&&) noexcept = default;
    RowScaler& operator=(RowScaler&&) noexcept = default;

    // The next source row: source.width * 3 bytes R, G, B. Rows beyond the
    // source's height are ignored.
    void add(const std::uint8_t* row);

    // True once every source row arrived.
    bool complete() const { return m_nextSource == m_source.height; }

    // The scaled picture; rows that never arrived count as black. Call once.
    Image finish();

    // The bytes a scaler holds beside its output picture for a source this
    // wide at most: the running sums it keeps for a reduction.
    static std::size_t workingBytes(int sourceWidth);

private:
    RowScaler() = default;
    std::uint32_t* sumsFor(int outputRow);
    void emitFinished();

    ImageSize m_source;
    RowOrder m_order = RowOrder::TopDown;
    detail::AxisFilter m_columns;
    detail::AxisFilter m_rows;
    std::uint64_t m_divisor = 1;
    Image m_target;
    int m_nextSource = 0; // the index of the next source row, in arrival order
    int m_nextOpened = 0; // the first output row not yet begun
    // Output rows begun and not yet finished, in order, with their sums;
    // spare buffers are kept for reuse.
    struct Open {
        int row = 0;
        std::vector<std::uint32_t> sums;
    };
    std::deque<Open> m_open;
    std::vector<std::vector<std::uint32_t>> m_spare;
};

} // namespace pf::imaging
