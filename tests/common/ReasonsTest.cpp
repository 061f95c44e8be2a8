#include "common/Reasons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

namespace pf {
namespace {

int highestPlaceholder(std::string_view text)
{
    int highest = 0;
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '{' && text[i + 2] == '}' && text[i + 1] >= '1' && text[i + 1] <= '9')
            highest = std::max(highest, text[i + 1] - '0');
    return highest;
}

// Each reason has a text of its own: two reasons with one text would tell
// the user the same thing about two different faults.
TEST(Reasons, EveryReasonHasAGermanTextOfItsOwn)
{
    std::map<std::string, int> seen;
    // Words that give away an English text left in the table.
    const char* const englishWords[] = {" the ",   "cannot", " not ",  " is ",     " of ",
                                        "picture", "file",   "memory", "truncated"};
    for (int index = 0; index < static_cast<int>(Reason::Count); ++index) {
        const auto reason = static_cast<Reason>(index);
        const std::string text(reasonTemplate(reason));
        SCOPED_TRACE("reason " + std::to_string(index) + ": " + text);
        ASSERT_FALSE(text.empty());
        const std::string padded = " " + text + " ";
        for (const char* word : englishWords)
            EXPECT_EQ(padded.find(word), std::string::npos) << word;
        // Placeholders run from {1} without a gap, so no argument is lost.
        const int highest = highestPlaceholder(text);
        for (int n = 1; n <= highest; ++n)
            EXPECT_NE(text.find("{" + std::to_string(n) + "}"), std::string::npos) << n;
        const auto [earlier, added] = seen.emplace(text, index);
        EXPECT_TRUE(added) << "the same text as reason " << earlier->second;
    }
}

TEST(Reasons, ArgumentsFillThePlaceholdersInOrder)
{
    struct Case {
        const char* why;
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"a reason without arguments", reasonText(Reason::EmptyFile), "Die Datei ist leer"},
        {"a path and a system error",
         reasonText(Reason::CannotOpen, {"/a/b.jpg", systemErrorText(EACCES)}),
         "„/a/b.jpg“ kann nicht geöffnet werden: Zugriff verweigert"},
        {"numbers are written in decimal",
         reasonText(Reason::PictureSideTooLarge, {"PNG", 40000, 16}),
         "PNG-Bild mit 40000 x 16 Bildpunkten; Seiten über 32767 werden nicht unterstützt"},
        {"braces inside an argument stay as they are", reasonText(Reason::NoFontMatches, {"{1}"}),
         "Keine Schrift passt zu „{1}“"},
        {"a missing argument leaves nothing behind", reasonText(Reason::NoFontMatches),
         "Keine Schrift passt zu „“"},
        {"fail() carries the same text", fail(Reason::NotAPictureFile, "x").reason,
         "„x“ ist keine Bilddatei"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(Reasons, SystemErrorsHaveGermanWordsOfTheirOwn)
{
    // Every errno value the C library names gets words that are not its
    // English text; the common ones get their own.
    for (int number = 1; number < 134; ++number) {
        SCOPED_TRACE(number);
        const std::string text = systemErrorText(number);
        EXPECT_FALSE(text.empty());
        EXPECT_NE(text, std::strerror(number));
    }
    EXPECT_EQ(systemErrorText(ENOENT), "Datei oder Ordner nicht vorhanden");
    EXPECT_EQ(systemErrorText(ENOSPC), "Kein Platz mehr auf dem Datenträger");
    EXPECT_EQ(systemErrorText(9999), "Systemfehler 9999");
}

} // namespace
} // namespace pf
