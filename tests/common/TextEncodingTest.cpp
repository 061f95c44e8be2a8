/*
 * Checks the text helpers: UTF-8 validation, escaping text for a terminal, decoding with a
 * Windows-1252 fallback, numeric character references and percent-encoding of a path segment. Each
 * test feeds fixed inputs and compares the result with the expected bytes.
 */
#include "common/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace pf::text {
namespace {

TEST(TextEncoding, Utf8Validation)
{
    // Some literals are split before "e" because a \x escape takes every hex digit that follows
    // it, and e is one; joined, the escape before it would swallow the e.
    struct Case {
        const char* bytes;
        bool valid;
    } const cases[] = {
        {"plain", true},
        {"gr\xC3\xB6\xC3\x9F"
         "e",
         true},
        {"\xE2\x82\xAC", true},
        {"\xC3", false},
        {"\xC0\xAF", false} /* overlong */,
        {"\xED\xA0\x80", false} /* surrogate */,
        {"gr\xF6\xDF"
         "e",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    }
}

// A file name on its way to the terminal: nothing in it may act as a
// terminal command, and what is printable stays readable.
TEST(TextEncoding, TerminalSafeEscapesEveryControlAndInvalidByte)
{
    struct Case {
        const char* why;
        std::string text;
        std::string shown;
    };
    // Bytes that are invalid UTF-8 and control characters, C1 ones included, are escaped one byte
    // at a time, while valid printable multi-byte characters pass through unchanged.
    const Case cases[] = {
        {"an ESC sequence that retitles the window and clears the screen",
         "\x1b]0;owned\x07\x1b[2J.jpg", "\\x1b]0;owned\\x07\\x1b[2J.jpg"},
        {"CR would return to the line's start and overwrite it", "a\rb.jpg", "a\\x0db.jpg"},
        {"tab and LF are controls too", "a\tb\nc", "a\\x09b\\x0ac"},
        {"DEL", "a\x7f.jpg", "a\\x7f.jpg"},
        {"C1 CSI as UTF-8 encodes it",
         "a\xc2\x9b"
         "2J",
         "a\\xc2\\x9b2J"},
        {"an umlaut and the euro sign stay readable", "M\xc3\xbcller \xe2\x82\xac.jpg",
         "M\xc3\xbcller \xe2\x82\xac.jpg"},
        {"a lone 8-bit CSI (invalid UTF-8)",
         "a\x9b"
         "2J",
         "a\\x9b2J"},
        {"Windows-1252 bytes",
         "gr\xf6\xdf"
         "e",
         "gr\\xf6\\xdfe"},
        {"an unfinished sequence at the end", "a\xc3", "a\\xc3"},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"printable ASCII, backslash and quotes included", "C:\\x \"a\" 'b' ~",
         "C:\\x \"a\" 'b' ~"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(terminalSafe(c.text), c.shown);
        // Each escape is a backslash, x and two hex digits, all printable, and backslashes are not
        // doubled (see the C:\x case), so a second pass finds nothing to change.
        EXPECT_EQ(terminalSafe(terminalSafe(c.text)), c.shown) << "escaping twice changes nothing";
    }
}

// The first input is not valid UTF-8, so the whole string, 0x80 included, is taken as Windows-1252
// and re-encoded; the second is valid and comes back as it is.
TEST(TextEncoding, Windows1252FallbackOnlyForInvalidUtf8)
{
    EXPECT_EQ(decodeUtf8OrWindows1252("gr\xF6\xDF"
                                      "e \x80"),
              "gr\xC3\xB6\xC3\x9F"
              "e \xE2\x82\xAC");
    EXPECT_EQ(decodeUtf8OrWindows1252("gr\xC3\xB6\xC3\x9F"
                                      "e"),
              "gr\xC3\xB6\xC3\x9F"
              "e");
}

// ASCII, markup signs included, stays as it is, and each non-ASCII character becomes one decimal
// reference.
TEST(TextEncoding, CharacterReferencesKeepAsciiAndMarkup)
{
    EXPECT_EQ(toCharacterReferences("<b>Gr\xC3\xBC\xC3\x9F"
                                    "e</b> \xE2\x82\xAC"),
              "<b>Gr&#252;&#223;e</b> &#8364;");
    // A byte that is not UTF-8 is taken as Windows-1252 and still yields a single reference.
    EXPECT_EQ(toCharacterReferences("\xFC"), "&#252;"); // Windows-1252 input
}

TEST(TextEncoding, PercentEncodingOfPathSegments)
{
    // The slash is encoded because the input is a single segment; each UTF-8 byte gets its own
    // upper-case %XX.
    EXPECT_EQ(percentEncodePathSegment("Urlaub 2005/\xC3\xA4.jpg"), "Urlaub%202005%2F%C3%A4.jpg");
    // Letters, digits and - _ . ~ pass through unencoded.
    EXPECT_EQ(percentEncodePathSegment("a-b_c.~d"), "a-b_c.~d");
}

} // namespace
} // namespace pf::text
