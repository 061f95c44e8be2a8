/*
 * Turns a command's argument list into named values and operands, checking each option against the
 * declared OptionSpec list. parseYesNo and parseNumber then convert single values, and their
 * errors name the option concerned. Flags are stored as "yes" or "no", so ParsedOptions::flag
 * reads every accepted spelling the same way.
 */
#include "cli/Options.h"

#include "common/TextEncoding.h"

#include <charconv>

namespace pf::cli {

// Returns a copy of the stored text, or nullopt when the option was not given.
std::optional<std::string> ParsedOptions::value(const std::string& name) const
{
    const auto found = values.find(name);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

bool ParsedOptions::flag(const std::string& name, bool fallback) const
{
    const auto found = values.find(name);
    // An explicit "--x=no" stores "no", so it yields false even when fallback is true.
    return found == values.end() ? fallback : found->second == "yes";
}

Result<bool> parseYesNo(const std::string& name, const std::string& text)
{
    // The comparison ignores ASCII case, so "YES", "On" and "Ja" are all true. The German "ja" and
    // "nein" are accepted beside the English spellings.
    const std::string lower = text::asciiLower(text);
    if (lower == "yes" || lower == "y" || lower == "true" || lower == "1" || lower == "on" ||
        lower == "ja")
        return true;
    if (lower == "no" || lower == "n" || lower == "false" || lower == "0" || lower == "off" ||
        lower == "nein")
        return false;
    return fail("--" + name + " takes yes or no, not \"" + text + "\"");
}

Result<int> parseNumber(const std::string& name, const std::string& text, int minimum, int maximum)
{
    int number = 0;
    // from_chars accepts a leading minus but no plus sign or spaces. end must reach the text's
    // end, so "12abc" fails, and a number too large for int fails with result_out_of_range.
    // Example: "9" with a range of 1 to 8 parses but fails the maximum check.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        number < minimum || number > maximum)
        return fail("--" + name + " takes a whole number from " + std::to_string(minimum) + " to " +
                    std::to_string(maximum) + ", not \"" + text + "\"");
    return number;
}

Result<ParsedOptions> parseOptions(const std::vector<std::string>& arguments,
                                   const std::vector<OptionSpec>& specs)
{
    ParsedOptions parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Anything not starting with "--" is an operand, including "-h" and a lone "-". After
        // "--", every argument is an operand.
        if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            parsed.operands.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const auto equals = argument.find('=');
        // For "--title=X", equals is 7, so the name is the 5 characters from index 2: "title".
        // Without "=", the name is the rest of the argument.
        const std::string name =
            argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const OptionSpec* declared = nullptr;
        // The search does not stop at the first match, so of two specs with the same name, the
        // later one is used.
        for (const OptionSpec& candidate : specs)
            if (candidate.name == name)
                declared = &candidate;
        if (!declared)
            return fail("unknown option --" + name);
        // A flag never takes the next argument, so "--publish no" leaves "no" as an operand. An
        // option given twice keeps its last value, because the map entry is overwritten.
        if (declared->kind == OptionKind::Flag) {
            bool on = true;
            if (equals != std::string::npos) {
                auto yesNo = parseYesNo(name, argument.substr(equals + 1));
                if (!yesNo)
                    return Error{yesNo.error()};
                on = *yesNo;
            }
            parsed.values[name] = on ? "yes" : "no";
        } else if (equals != std::string::npos) {
            parsed.values[name] = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            parsed.values[name] = arguments[++i];
        } else {
            return fail("--" + name + " needs a value");
        }
    }
    return parsed;
}

} // namespace pf::cli
