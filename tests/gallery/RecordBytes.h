#pragma once
// A build record's bytes as two builds of the same gallery share them: the
// files' stamps (which file on which device, and when it last changed) differ
// between any two folders and runs, so comparisons leave them out.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pf::gallery::testing {

// The record without its " <name>-stamp=<value>" fields, and without the
// "copied" lines, which hold stamps alone (and are only there once a
// copy's source was settled when copied).
inline std::vector<std::uint8_t> withoutStamps(const std::vector<std::uint8_t>& record)
{
    std::string text;
    for (std::size_t line = 0; line < record.size();) {
        std::size_t end = line;
        while (end < record.size() && record[end] != '\n')
            ++end;
        end = std::min(end + 1, record.size());
        const std::string_view bytes(reinterpret_cast<const char*>(record.data()) + line,
                                     end - line);
        if (!bytes.starts_with("copied "))
            text.append(bytes);
        line = end;
    }
    std::string kept;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of(" \n", at + 1);
        const std::string_view field(text.data() + at,
                                     (end == std::string::npos ? text.size() : end) - at);
        const std::size_t equals = field.find('=');
        const bool stamp = field.starts_with(' ') && equals != std::string_view::npos &&
                           field.substr(0, equals).ends_with("-stamp");
        if (!stamp)
            kept.append(field);
        at = end == std::string::npos ? text.size() : end;
    }
    return {kept.begin(), kept.end()};
}

} // namespace pf::gallery::testing
