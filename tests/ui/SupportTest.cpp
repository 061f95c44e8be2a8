/*
 * Checks the text helpers for line breaks and whole numbers, and that startDesktopOpener hands an
 * address to xdg-open as one argument. FakeOpener puts a shell script named xdg-open in a
 * per-process temporary folder at the front of PATH. The script writes each argument on its own
 * line, and the test reads that file back. Afterwards PATH is restored and the folder removed.
 */
#include "common/DesktopOpener.h"
#include "tests/support/XServer.h"
#include "ui/TextRules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pf::ui {
namespace {

TEST(TextRules, LineBreaksOfEveryKindBecomeOneKind)
{
    struct Case {
        const char* text;
        const char* lf;
        const char* crlf;
    };
    // A lone CR, a CR LF and a lone LF each count as one break: a CR CRLF b LF CR holds four
    // breaks, giving a, two breaks, b, two breaks.
    const Case cases[] = {
        {"", "", ""},
        {"a\r\nb", "a\nb", "a\r\nb"},
        {"a\rb", "a\nb", "a\r\nb"},
        {"a\nb", "a\nb", "a\r\nb"},
        {"a\r\r\nb\n\r", "a\n\nb\n\n", "a\r\n\r\nb\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(withLfBreaks(c.text), c.lf);
        EXPECT_EQ(withCrLfBreaks(c.text), c.crlf);
    }
}

TEST(TextRules, OnlyWholeNumbersAreSpinValues)
{
    EXPECT_EQ(parseWholeNumber("7"), 7);
    EXPECT_EQ(parseWholeNumber(" +12 "), 12);
    EXPECT_EQ(parseWholeNumber("-3"), -3);
    // "99999999999" lies beyond the largest 32-bit int, 2147483647, so it is refused like the
    // texts that are not numbers.
    for (const char* text : {"", " ", "x", "1x", "1.5", "99999999999"})
        EXPECT_FALSE(parseWholeNumber(text)) << text;
}

// A stand-in for xdg-open on PATH that writes down the arguments it got.
class FakeOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir =
            std::filesystem::temp_directory_path() / ("pf-opener-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        const auto script = m_dir / "xdg-open";
        // The arguments go to args.part first and are then renamed to args, so receivedArguments
        // never reads a file the script is still writing.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                              << (m_dir / "args.part").string() << "'\nmv '"
                              << (m_dir / "args.part").string() << "' '"
                              << (m_dir / "args").string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        // Prepending makes this script come before any installed xdg-open for processes started by
        // the test.
        setenv("PATH", (m_dir.string() + ":" + m_oldPath).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", m_oldPath.c_str(), 1);
        std::filesystem::remove_all(m_dir);
    }
    std::string receivedArguments()
    {
        // The opener runs as a separate process, so the file is polled for every 10 ms, up to 5
        // seconds.
        test::waitUntil(
            std::chrono::seconds(5), [this] { return std::filesystem::exists(m_dir / "args"); },
            std::chrono::milliseconds(10));
        std::ifstream in(m_dir / "args");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path m_dir;
    std::string m_oldPath;
};

TEST_F(FakeOpener, TheAddressReachesTheOpenerAsOneUntouchedArgument)
{
    // Spaces, quotes and a command substitution must reach the script as one unchanged argument;
    // no file named pwned in the working folder shows that no shell interpreted the address.
    const std::string address = "file:///tmp/a b/$(touch pwned);x'y\"z/html/vorsch0.html";
    ASSERT_TRUE(startDesktopOpener(address));
    EXPECT_EQ(receivedArguments(), address + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    reapDesktopOpeners();
}

TEST(DesktopOpener, RefusesAddressesTheOpenerWouldMisread)
{
    // Empty addresses, ones beginning with a dash like an option, and ones with an embedded NUL
    // are refused.
    EXPECT_FALSE(startDesktopOpener(""));
    EXPECT_FALSE(startDesktopOpener("--help"));
    EXPECT_FALSE(startDesktopOpener(std::string("a\0b", 3)));
}

} // namespace
} // namespace pf::ui
