/*
 * Turns a CommandHelp record into the plain `--help` text. renderUsage writes the usage line and
 * the description, then each option, then the exit codes and the titled sections, in the order
 * they are stored. Each option gets a label from optionLabel, padded out to a fixed help column,
 * with its help word-wrapped beside it by appendWrapped. Column widths are counted in bytes
 * against a fixed line width.
 */
#include "cli/CommandHelp.h"

#include <sstream>

namespace pf::cli {

namespace {

constexpr std::size_t kHelpColumn = 31; // where an option's help text starts
constexpr std::size_t kLineWidth = 79;

// "--name ARGUMENT", or "--name[=yes|no]" for a flag.
std::string optionLabel(const OptionSpec& option)
{
    std::string label = "--" + option.name;
    if (option.kind == OptionKind::Flag)
        return option.name == "help" || option.name == "version" ? label : label + "[=yes|no]";
    return label + " " + option.argument;
}

// Appends text as words wrapped into lines that start at column indent;
// the first line continues whatever out already holds up to that column.
void appendWrapped(std::string& out, const std::string& text, std::size_t indent)
{
    std::size_t column = indent;
    std::istringstream words(text);
    std::string word;
    bool first = true;
    while (words >> word) {
        // A word that would pass the line width starts a new line at indent, but the first word of
        // a line is never moved, so an overlong word stands alone and overflows. For example, with
        // the column at 76, a three-letter word would end at column 80, past 79, so it goes to the
        // next line.
        if (!first && column + 1 + word.size() > kLineWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            first = true;
        }
        if (!first) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        first = false;
    }
    out += '\n';
}

} // namespace

std::string commandLineName(const CommandHelp& help)
{
    return help.name.empty() ? "pictureforge" : "pictureforge " + help.name;
}

std::string renderUsage(const CommandHelp& help)
{
    std::string out = "usage: " + commandLineName(help) + " " + help.synopsis + "\n\n";
    out += help.description;
    if (!help.description.empty() && help.description.back() != '\n')
        out += '\n';
    if (!help.options.empty())
        out += "\noptions:\n";
    for (const OptionSpec& option : help.options) {
        std::string line = "  " + optionLabel(option);
        // The +1 keeps at least one space between label and help: a 21-byte label gets 10 spaces
        // to reach column 31, while a label of 30 or more bytes puts its help on the next line,
        // indented to that column.
        if (line.size() + 1 < kHelpColumn)
            line += std::string(kHelpColumn - line.size(), ' ');
        else
            line += "\n" + std::string(kHelpColumn, ' ');
        out += line;
        appendWrapped(out, option.help, kHelpColumn);
    }
    if (!help.exitCodes.empty())
        out += "\nexit status:\n";
    for (const ExitCode& exit : help.exitCodes) {
        out += "  " + std::to_string(exit.code) + "  ";
        appendWrapped(out, exit.meaning, 5);
    }
    for (const HelpSection& section : help.sections) {
        out += "\n" + section.title + ":\n";
        std::istringstream lines(section.text);
        for (std::string line; std::getline(lines, line);)
            out += line.empty() ? "\n" : "  " + line + "\n";
    }
    return out;
}

} // namespace pf::cli
