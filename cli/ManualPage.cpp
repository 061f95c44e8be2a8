/*
 * Builds the roff source of the pictureforge(1) manual page as one string from CommandHelp
 * records. renderManualPage walks the program record and then each command in the order given,
 * appending the header, synopsis, description, options, commands, exit status and the program's
 * own extra sections. Every piece of record text passes through escaped or textLine, so a
 * backslash, a leading dot or apostrophe, or an option's minus is never read as a roff request.
 * paragraphs and termList turn the --help layout of empty lines and indents into .PP and .TP
 * macros. The helpers keep no state; the page is their output joined in call order.
 */
#include "cli/ManualPage.h"

#include <sstream>

namespace pf::cli {

namespace {

// Text for roff: a backslash is printed by "\e", a minus sign (every "-" of
// an option) by "\-", and a line must not begin with a control character.
std::string escaped(const std::string& text, bool minusSigns)
{
    // Each input character is handled once, so an escape written here is never escaped again. With
    // minusSigns, "--angle" becomes "\-\-angle"; without it, "-" stays a plain hyphen, as in
    // running prose.
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-' && minusSigns)
            out += "\\-";
        else
            out += c;
    }
    return out;
}

std::string textLine(const std::string& line, bool minusSigns = false)
{
    const std::string text = escaped(line, minusSigns);
    // The check runs on the escaped text, the text roff will see. "\&" is a zero-width character,
    // so a help line such as ".jpg files" is printed rather than taken as a request. An empty line
    // yields just "\n".
    if (!text.empty() && (text.front() == '.' || text.front() == '\''))
        return "\\&" + text + "\n";
    return text + "\n";
}

// Paragraphs separated by empty lines; roff fills the lines again.
std::string paragraphs(const std::string& text)
{
    // The first paragraph is opened here. Each empty input line starts another .PP, so two empty
    // lines in a row give two .PP macros.
    std::string out = ".PP\n";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        out += line.empty() ? ".PP\n" : textLine(line);
    return out;
}

// A section's text: an unindented line is a term, the indented lines below
// it say what it is (as --help prints them).
std::string termList(const std::string& text)
{
    std::string out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Term lists have no paragraphs, so empty lines are dropped.
        if (line.empty())
            continue;
        // An unindented line becomes a bold .TP term with its minus signs escaped. An indented
        // line is a description: its leading spaces are cut, because .TP already indents it.
        if (line.front() != ' ')
            out += ".TP\n.B " + escaped(line, true) + "\n";
        else
            out += textLine(line.substr(line.find_first_not_of(' ')));
    }
    return out;
}

// Changes ASCII letters only; other bytes, including those of non-ASCII characters, stay as they
// are. A title "Files" becomes "FILES".
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// A Value option shows its argument in italics, as in "--angle 90|180|270". Any other option
// except help and version shows the optional "[=yes|no]" that parseOptions accepts for a flag.
// help and version show the bare name.
std::string optionItem(const OptionSpec& option)
{
    std::string term = "\\fB\\-\\-" + escaped(option.name, true) + "\\fR";
    if (option.kind == OptionKind::Value)
        term += " \\fI" + escaped(option.argument, true) + "\\fR";
    else if (option.name != "help" && option.name != "version")
        term += "[=\\fIyes\\fR|\\fIno\\fR]";
    return ".TP\n" + term + "\n" + textLine(option.help);
}

// The synopsis holds option names, so its minus signs are escaped.
std::string synopsisLine(const CommandHelp& help)
{
    return ".B " + commandLineName(help) + "\n" + textLine(help.synopsis, true);
}

} // namespace

std::string renderManualPage(const CommandHelp& program,
                             const std::vector<const CommandHelp*>& commands,
                             const std::string& version)
{
    // The date field of .TH is left empty. The version goes into the footer's source field.
    std::string page = ".TH PICTUREFORGE 1 \"\" \"pictureforge " + version +
                       "\" \"User Commands\"\n"
                       ".SH NAME\n"
                       "pictureforge \\- make a static HTML photo gallery and publish it by FTP\n"
                       ".SH SYNOPSIS\n";
    page += synopsisLine(program);
    for (const CommandHelp* command : commands)
        page += ".br\n" + synopsisLine(*command);

    page += ".SH DESCRIPTION\n" + paragraphs(program.description);
    page += ".SH OPTIONS\n";
    for (const OptionSpec& option : program.options)
        page += optionItem(option);

    page += ".SH COMMANDS\n";
    for (const CommandHelp* command : commands) {
        // The quotes keep the command's name as a single macro argument even when it contains
        // spaces.
        page += ".SS \"" + commandLineName(*command) + "\"\n" + paragraphs(command->description);
        for (const OptionSpec& option : command->options)
            page += optionItem(option);
    }

    page += ".SH \"EXIT STATUS\"\n";
    // Builds one .PP block per record: the record's name in bold, then each exit code as a .TP
    // term followed by its meaning. The program's codes come first, then each command's codes in
    // order.
    const auto exitCodes = [&](const CommandHelp& help) {
        std::string list = ".PP\n\\fB" + commandLineName(help) + "\\fR:\n";
        for (const ExitCode& exit : help.exitCodes)
            list += ".TP\n.B " + std::to_string(exit.code) + "\n" + textLine(exit.meaning);
        return list;
    };
    page += exitCodes(program);
    for (const CommandHelp* command : commands)
        page += exitCodes(*command);

    // Only the program's own sections are rendered, after EXIT STATUS, with their titles in
    // capitals as section headings.
    for (const HelpSection& section : program.sections)
        page += ".SH " + upper(section.title) + "\n" + termList(section.text);
    return page;
}

} // namespace pf::cli
