/*
 * WholePicture's begin allocates a zeroed picture and resets its row count. Each take then copies
 * the next arriving row into its top-down place.
 */
#include "imaging/RowReceiver.h"

#include "imaging/detail/Allocate.h"

#include <cstring>
#include <utility>

namespace pf::imaging {

Status WholePicture::begin(ImageSize size, RowOrder order)
{
    Result<Image> allocated = detail::allocateImage(size.width, size.height, m_format);
    if (!allocated)
        return fail(allocated.error());
    m_picture = std::move(allocated).value();
    // Zeroing the picture is what makes rows that never arrive black.
    std::memset(m_picture.data(), 0, m_picture.byteSize());
    m_order = order;
    m_received = 0;
    return {};
}

void WholePicture::take(std::uint8_t* row)
{
    if (m_received >= m_picture.height())
        return;
    // For bottom-up order, the first row to arrive goes to height-1.
    const int placed =
        m_order == RowOrder::TopDown ? m_received : m_picture.height() - 1 - m_received;
    std::memcpy(m_picture.row(placed), row, m_picture.stride());
    ++m_received;
}

} // namespace pf::imaging
