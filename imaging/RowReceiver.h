#pragma once
// RowReceiver: where a decoder that reads its picture row by row (PNG,
// bitmaps) hands the rows as they come, so a caller can scale them at once
// (RowScaler.h) instead of holding the whole picture. WholePicture collects
// them into one Image, for callers that want it whole.

#include "common/Result.h"
#include "imaging/Image.h"
#include "imaging/ImageSize.h"
#include "imaging/RowScaler.h"

#include <cstdint>

namespace pf::imaging {

class RowReceiver {
public:
    virtual ~RowReceiver() = default;
    // Called once, before the first row, with the picture's size as stored
    // and the order its rows arrive in. A failure (no memory for what the
    // receiver makes) ends the decode with that reason.
    virtual Status begin(ImageSize size, RowOrder order) = 0;
    // The next row: size.width pixels R, G, B. The receiver may overwrite
    // the bytes (a colour conversion in place). Never throws.
    virtual void take(std::uint8_t* row) = 0;
};

// Collects the rows into one picture, placed top-down whatever their order.
class WholePicture final : public RowReceiver {
public:
    // format names the picture's format in a reason ("BMP").
    explicit WholePicture(const char* format) : m_format(format) {}

    Status begin(ImageSize size, RowOrder order) override;
    void take(std::uint8_t* row) override;

    // The picture; rows that never arrived are black.
    Image picture() { return std::move(m_picture); }

private:
    const char* m_format;
    Image m_picture;
    RowOrder m_order = RowOrder::TopDown;
    int m_received = 0;
};

} // namespace pf::imaging
