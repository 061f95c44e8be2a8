/*
 * Converts line breaks in a single pass and parses a spin's typed number strictly, rejecting any
 * character that is not part of the number.
 */
#include "ui/TextRules.h"

#include <charconv>

namespace pf::ui {

namespace {

std::string replaceBreaks(std::string_view text, std::string_view lineBreak)
{
    std::string out;
    // One eighth extra leaves some room for breaks that grow from "\n" to "\r\n".
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            // The LF of a CR LF pair is skipped so the pair gives one break: "a\r\nb" has one,
            // while "a\r\rb" has two.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += lineBreak;
        } else if (c == '\n') {
            out += lineBreak;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string withLfBreaks(std::string_view text)
{
    return replaceBreaks(text, "\n");
}

std::string withCrLfBreaks(std::string_view text)
{
    return replaceBreaks(text, "\r\n");
}

std::optional<int> parseWholeNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // std::from_chars accepts a leading '-' but not '+', so one plus is removed here. "++5" still
    // fails, and " + " becomes empty and gives nothing.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the parse to end at the text's end rejects trailing characters such as "12a". An
    // error result covers both non-digits and values too large for int.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace pf::ui
