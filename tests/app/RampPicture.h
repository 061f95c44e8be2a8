#pragma once
// A picture whose every place has its own colour: red grows to the right,
// green downwards, blue stays 90. A preview or a turn that lands in the
// wrong place shows in the colours at its corners and centre.

#include "imaging/Image.h"

#include <cstdint>

namespace pf::app::testing {

inline imaging::Image ramp(int width, int height)
{
    imaging::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           {static_cast<std::uint8_t>(x * 255 / width),
                            static_cast<std::uint8_t>(y * 255 / height), 90});
    return image;
}

} // namespace pf::app::testing
