#pragma once
// A build record's bytes as two builds of the same gallery share them: the
// files' stamps (which file on which device, and when it last changed) differ
// between any two folders and runs, so comparisons leave them out.

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace pf::gallery::testing {

inline std::vector<std::uint8_t> withoutStamps(const std::vector<std::uint8_t>& record)
{
    static const std::regex stamp(" [a-z]+-stamp=[0-9:]+");
    const std::string text =
        std::regex_replace(std::string(record.begin(), record.end()), stamp, "");
    return {text.begin(), text.end()};
}

} // namespace pf::gallery::testing
