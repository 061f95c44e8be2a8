/*
 * Makes 32-digit lower-case hex marks from std::random_device, checks that a text has exactly that
 * shape, and wraps a mark as the one-line content of the mark's file.
 */
#include "publish/ServerMark.h"

#include <cstdint>
#include <random>

namespace pf::publish {

namespace {

constexpr std::size_t kMarkDigits = 32;
constexpr std::string_view kHexDigits = "0123456789abcdef";

} // namespace

std::string newServerMark()
{
    std::random_device source;
    std::string mark;
    mark.reserve(kMarkDigits);
    while (mark.size() < kMarkDigits) {
        // Each draw gives at least 32 random bits: eight digits.
        std::uint32_t bits = source();
        // Four draws fill the mark; each digit takes the low four bits, which are then shifted
        // out.
        for (int digit = 0; digit < 8 && mark.size() < kMarkDigits; ++digit, bits >>= 4)
            mark += kHexDigits[bits & 0xF];
    }
    return mark;
}

bool isServerMark(std::string_view text)
{
    return text.size() == kMarkDigits &&
           text.find_first_not_of(kHexDigits) == std::string_view::npos;
}

std::string serverMarkText(std::string_view mark)
{
    return "pictureforge-upload " + std::string(mark) + '\n';
}

} // namespace pf::publish
