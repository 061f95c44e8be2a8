// How the program tells a command from pictures for the window, and the help
// texts that --help and the manual page are both written from.

#include "cli/CommandLine.h"
#include "cli/ManualPage.h"
#include "common/TextEncoding.h"
#include "imaging/jpeg/JpegCodec.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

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

// What a command writes to standard output and standard error, and its exit
// code, run as the program runs it.
struct CommandRun {
    int code = -1;
    std::string out, errors;
};

CommandRun runWhole(const Arguments& arguments)
{
    std::ostringstream out, errors;
    std::streambuf* const realOut = std::cout.rdbuf(out.rdbuf());
    std::streambuf* const realErrors = std::cerr.rdbuf(errors.rdbuf());
    CommandRun run;
    run.code = runCommandLine(arguments);
    std::cout.rdbuf(realOut);
    std::cerr.rdbuf(realErrors);
    run.out = out.str();
    run.errors = errors.str();
    return run;
}

// Every line could go to a terminal as it stands: nothing in it acts as a
// terminal command.
void expectSafeLines(const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(text::terminalSafe(line), line);
}

// A file's name travels into messages of every command; a name made to
// attack the terminal arrives escaped, readable where it is printable.
TEST(CommandLine, FileNamesReachTheTerminalEscaped)
{
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J\r\t\x7fM\xc3\xbcller\xc2\x9b\xff";
    const std::string shown =
        "\\x1b]0;owned\\x07\\x1b[2J\\x0d\\x09\\x7fM\xc3\xbcller\\xc2\\x9b\\xff";
    files::testing::TempFolder temp;
    temp.makeFolder("quelle");
    temp.write("quelle/" + hostile + ".jpg", "kein Bild");
    temp.write("kaputt" + hostile + ".jpg", "kein Bild");
    imaging::Image image(32, 16);
    const auto jpeg = imaging::encodeJpeg(image, 8).value();
    temp.write("gut" + hostile + ".jpg", std::string(jpeg.begin(), jpeg.end()));
    temp.write("quelle/a.jpg", std::string(jpeg.begin(), jpeg.end()));

    struct Case {
        const char* why;
        Arguments arguments;
        int code;
        std::string out;    // expected part of standard output
        std::string errors; // expected part of standard error
    };
    const Case cases[] = {
        {"rotate names a file it cannot turn",
         {"rotate", "--angle", "90", temp / ("kaputt" + hostile + ".jpg")},
         1,
         "",
         "pictureforge rotate: " + temp / ("kaputt" + shown + ".jpg") + ": "},
        {"rotate reports a turned file",
         {"rotate", "--angle", "90", temp / ("gut" + hostile + ".jpg")},
         0,
         temp / ("gut" + shown + ".jpg") + ": turned 90 degrees",
         ""},
        // The build's messages break their lines with CR, so a CR in a name
        // breaks the line there; the rest is escaped.
        {"the build's list of pictures it could not read",
         {"build", "--output", temp / "neu", temp / "quelle"},
         1,
         "",
         "\\x09\\x7fM\xc3\xbcller\\xc2\\x9b\\xff.jpg"},
        {"an unknown command", {hostile}, 2, "", "unknown command or option \"" + shown + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CommandRun run = runWhole(c.arguments);
        EXPECT_EQ(run.code, c.code) << run.errors;
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_NE(run.errors.find(c.errors), std::string::npos) << run.errors;
        expectSafeLines(run.out);
        expectSafeLines(run.errors);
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
