#pragma once
// Colour: a 32-bit value 0x00BBGGRR, red in the lowest byte, the form the
// colour chooser returns and the pages print as "#RRGGBB".

#include "imaging/Image.h"

#include <cstdint>

namespace pf::imaging {

using Colour = std::uint32_t;

// red + 256 * green + 65536 * blue; each component is taken modulo 256.
constexpr Colour composeColour(int red, int green, int blue)
{
    return (static_cast<Colour>(red) & 0xFF) | ((static_cast<Colour>(green) & 0xFF) << 8) |
           ((static_cast<Colour>(blue) & 0xFF) << 16);
}

constexpr int colourRed(Colour colour)
{
    return static_cast<int>(colour & 0xFF);
}
constexpr int colourGreen(Colour colour)
{
    return static_cast<int>((colour >> 8) & 0xFF);
}
constexpr int colourBlue(Colour colour)
{
    return static_cast<int>((colour >> 16) & 0xFF);
}

constexpr Rgb toRgb(Colour colour)
{
    return Rgb{static_cast<std::uint8_t>(colourRed(colour)),
               static_cast<std::uint8_t>(colourGreen(colour)),
               static_cast<std::uint8_t>(colourBlue(colour))};
}

} // namespace pf::imaging
