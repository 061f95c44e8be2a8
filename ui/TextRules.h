#pragma once
// Small text rules both window backends follow, so they behave alike.

#include <optional>
#include <string>
#include <string_view>

namespace pf::ui {

// Every line break ("\r\n", a lone "\r" or "\n") as "\n": how texts are shown.
std::string withLfBreaks(std::string_view text);
// Every line break as "\r\n": how a multi-line field hands out its text.
std::string withCrLfBreaks(std::string_view text);
// A spin's typed text as a number: optional blanks, an optional sign and
// decimal digits, nothing else; nothing for any other text or an overflow.
std::optional<int> parseWholeNumber(std::string_view text);

} // namespace pf::ui
