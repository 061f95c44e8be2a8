#pragma once
// InkConversion: turns rows of CMYK ink into RGB in place of a decoder's own
// arithmetic (which takes the inks as ideal): the conversion of a colour
// profile, handed to a decoder whose files may store ink (a CMYK JPEG).

#include <cstdint>

namespace pf::imaging {

class InkConversion {
public:
    virtual ~InkConversion() = default;
    // Called once the header is read, before the first row, and only for a
    // file that stores ink. inverted: the file stores Adobe's inverted inks
    // (0 = full ink). False leaves the rows to the decoder's arithmetic.
    virtual bool begin(bool inverted) = 0;
    // Converts width pixels of ink (C, M, Y, K as the file stores them) to
    // R, G, B.
    virtual void convertRow(const std::uint8_t* ink, std::uint8_t* rgb, int width) const = 0;
};

} // namespace pf::imaging
