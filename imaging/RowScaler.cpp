/*
 * Scales a picture while its rows arrive. make allocates the target and builds the row and column
 * filters. Each add opens the output rows whose first source row has come, then adds the weighted
 * row into every open sum. emitFinished runs the horizontal pass on the front rows whose window is
 * complete and recycles their buffers. The calls go make, then add repeatedly, then finish once,
 * which pads missing rows with black.
 */
#include "imaging/RowScaler.h"

#include "common/Reasons.h"
#include "imaging/detail/Allocate.h"

#include <new>
#include <utility>

namespace pf::imaging {

Result<RowScaler> RowScaler::make(ImageSize source, ImageSize target, RowOrder order,
                                  const char* format)
{
    // The target is allocated first so that a lack of memory for it fails with a reason naming the
    // format.
    Result<Image> allocated = detail::allocateImage(target.width, target.height, format);
    if (!allocated)
        return fail(allocated.error());
    try {
        RowScaler scaler;
        scaler.m_source = source;
        scaler.m_order = order;
        scaler.m_columns = detail::makeFilter(source.width, target.width);
        scaler.m_rows = detail::makeFilter(source.height, target.height);
        // The product of the two axis totals is taken in 64 bits so that it cannot overflow 32.
        scaler.m_divisor = std::uint64_t{scaler.m_columns.total} * scaler.m_rows.total;
        scaler.m_target = std::move(allocated).value();
        return scaler;
    } catch (const std::bad_alloc&) {
        // This catches bad_alloc thrown while building the filter vectors.
        return fail(Reason::NoMemoryToScale);
    }
}

std::size_t RowScaler::workingBytes(int sourceWidth)
{
    // Two output rows of sums for a reduction, and a spare.
    return 3 * static_cast<std::size_t>(sourceWidth) * 3 * sizeof(std::uint32_t);
}

std::uint32_t* RowScaler::sumsFor(int outputRow)
{
    std::vector<std::uint32_t> sums;
    if (!m_spare.empty()) {
        sums = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        sums.resize(static_cast<std::size_t>(m_source.width) * 3);
    }
    // Rows are opened in increasing index order, so m_open stays sorted by output row.
    m_open.push_back({outputRow, std::move(sums)});
    return m_open.back().sums.data();
}

void RowScaler::add(const std::uint8_t* row)
{
    if (complete())
        return;
    const int source = m_nextSource;
    const std::size_t length = static_cast<std::size_t>(m_source.width) * 3;
    const int outputRows = m_target.height();
    // Begin every output row whose first source row this is.
    while (m_nextOpened < outputRows &&
           m_rows.first[static_cast<std::size_t>(m_nextOpened)] <= source) {
        sumsFor(m_nextOpened);
        ++m_nextOpened;
    }
    for (Open& open : m_open) {
        const std::size_t at = static_cast<std::size_t>(open.row);
        // An open row skips any source row that falls outside its window.
        const int tap = source - m_rows.first[at];
        if (tap < 0 || tap >= m_rows.count[at])
            continue;
        const std::uint32_t weight =
            m_rows.weights[m_rows.offset[at] + static_cast<std::size_t>(tap)];
        // Tap 0 overwrites the buffer, so reused spare buffers need no clearing.
        if (tap == 0)
            detail::startRow(open.sums.data(), row, weight, length);
        else
            detail::accumulateRow(open.sums.data(), row, weight, length);
    }
    ++m_nextSource;
    emitFinished();
}

void RowScaler::emitFinished()
{
    const detail::Divider divider(m_divisor);
    while (!m_open.empty()) {
        Open& open = m_open.front();
        const std::size_t at = static_cast<std::size_t>(open.row);
        // Only the front row is checked, so a later row waits until every row before it is done. A
        // row with first 4 and count 3 is emitted once m_nextSource reaches 7.
        if (m_rows.first[at] + m_rows.count[at] > m_nextSource)
            return;
        const int placed =
            m_order == RowOrder::TopDown ? open.row : m_target.height() - 1 - open.row;
        detail::horizontalPass(m_columns, divider, open.sums.data(), m_target.row(placed),
                               m_target.width());
        // The emitted row's buffer goes back to m_spare for sumsFor to reuse.
        m_spare.push_back(std::move(open.sums));
        m_open.pop_front();
    }
}

Image RowScaler::finish()
{
    // Rows that never came (a decode that stopped early) are black.
    std::vector<std::uint8_t> black(static_cast<std::size_t>(m_source.width) * 3, 0);
    // Each black row may emit finished rows, so the loop ends with every output row written.
    while (!complete())
        add(black.data());
    return std::move(m_target);
}

} // namespace pf::imaging
