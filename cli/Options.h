#pragma once
// A small parser for "--name value", "--name=value" and bare "--flag"
// options followed by operands. Every option is declared up front, so a
// mistyped option is an error and never taken for an operand.

#include "common/Result.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pf::cli {

enum class OptionKind {
    Value, // needs a value: "--title X" or "--title=X"
    Flag,  // a yes/no switch: "--publish", "--publish=no"
};

// One declared option and the words that describe it: the parser reads
// name and kind; the help text and the manual page are written from argument
// and help, so the three never tell different stories.
struct OptionSpec {
    std::string name; // without the leading "--"
    OptionKind kind;
    std::string argument; // what a Value takes ("FOLDER", "1..8"); empty for a Flag
    std::string help;     // one sentence, its default in parentheses
};

struct ParsedOptions {
    std::map<std::string, std::string> values; // flags hold "yes" or "no"
    std::vector<std::string> operands;

    bool has(const std::string& name) const { return values.count(name) != 0; }
    std::optional<std::string> value(const std::string& name) const;
    // A flag's value; fallback when it was not given.
    bool flag(const std::string& name, bool fallback) const;
};

// Parses arguments (without the program and command names). "--" ends the
// options; later arguments are operands even when they begin with "-".
Result<ParsedOptions> parseOptions(const std::vector<std::string>& arguments,
                                   const std::vector<OptionSpec>& specs);

// "yes"/"no" and their usual spellings; anything else is an error.
Result<bool> parseYesNo(const std::string& name, const std::string& text);

// A whole decimal number in [minimum, maximum].
Result<int> parseNumber(const std::string& name, const std::string& text, int minimum, int maximum);

} // namespace pf::cli
