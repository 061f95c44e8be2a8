// How the program tells a command from pictures for the window, and the help
// texts that --help and the manual page are both written from.

#include "cli/CommandLine.h"
#include "cli/ManualPage.h"

#include <gtest/gtest.h>

namespace pf::cli {
namespace {

using Arguments = std::vector<std::string>;

TEST(CommandLine, TheFirstArgumentDecidesBetweenCommandAndPictures)
{
    struct Case {
        Arguments arguments;
        bool command;
        Arguments pictures; // what the window opens when it is not a command
        const char* reason;
    } const cases[] = {
        {{}, false, {}, "no arguments: the window, empty"},
        {{"build", "--output", "x"}, true, {}, "a command word"},
        {{"rotate"}, true, {}, "a command word alone still is one"},
        {{"--version"}, true, {}, "an option of the program"},
        {{"-x"}, true, {}, "an unknown option is reported, not opened"},
        {{"a.jpg", "build"}, false, {"a.jpg", "build"}, "a command word later is a picture"},
        {{"/home/anna/Bilder"}, false, {"/home/anna/Bilder"}, "a folder from a file manager"},
        {{"--", "build"}, false, {"build"}, "\"--\" makes a picture of a command word"},
        {{"--", "-a.jpg"}, false, {"-a.jpg"}, "\"--\" makes a picture of a dash name"},
        {{"./build"}, false, {"./build"}, "a path spelled out is no command word"},
        {{"-"}, false, {"-"}, "a lone dash is a name, not an option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(isCommandLine(c.arguments), c.command);
        if (!c.command) {
            EXPECT_EQ(picturesToOpen(c.arguments), c.pictures);
        }
    }
}

// The parser, --help and the manual page read one table: an option that is
// declared is also described, in both.
TEST(CommandLine, EveryDeclaredOptionIsDescribedInHelpAndManualPage)
{
    std::vector<const CommandHelp*> all = commandHelps();
    const std::string manual = renderManualPage(programHelp(), commandHelps(), "9.9");
    all.push_back(&programHelp());
    for (const CommandHelp* command : all) {
        const std::string usage = renderUsage(*command);
        EXPECT_FALSE(command->exitCodes.empty()) << commandLineName(*command);
        for (const OptionSpec& option : command->options) {
            SCOPED_TRACE(commandLineName(*command) + " --" + option.name);
            EXPECT_FALSE(option.help.empty());
            EXPECT_EQ(option.kind == OptionKind::Value, !option.argument.empty());
            EXPECT_NE(usage.find("--" + option.name), std::string::npos);
            std::string roffName;
            for (const char c : option.name)
                roffName += c == '-' ? std::string("\\-") : std::string(1, c);
            EXPECT_NE(manual.find("\\fB\\-\\-" + roffName + "\\fR"), std::string::npos);
        }
    }
}

TEST(ManualPage, TextCannotBeTakenForRoffRequests)
{
    CommandHelp help{"demo",
                     "FILE",
                     ".starts with a dot\n'and a quote\nC:\\path\n",
                     {{"x", OptionKind::Flag, "", ".a dot first"}},
                     {{0, "fine"}},
                     {}};
    const std::string page = renderManualPage(help, {}, "1");
    for (const char* expected : {"\n\\&.starts with a dot\n", "\n\\&'and a quote\n",
                                 "\nC:\\epath\n", "\n\\&.a dot first\n"})
        EXPECT_NE(page.find(expected), std::string::npos) << expected;
}

} // namespace
} // namespace pf::cli
