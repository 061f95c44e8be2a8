#include "common/TextEncoding.h"

#include <gtest/gtest.h>

namespace pf::text {
namespace {

TEST(TextEncoding, Utf8Validation)
{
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

TEST(TextEncoding, CharacterReferencesKeepAsciiAndMarkup)
{
    EXPECT_EQ(toCharacterReferences("<b>Gr\xC3\xBC\xC3\x9F"
                                    "e</b> \xE2\x82\xAC"),
              "<b>Gr&#252;&#223;e</b> &#8364;");
    EXPECT_EQ(toCharacterReferences("\xFC"), "&#252;"); // Windows-1252 input
}

TEST(TextEncoding, PercentEncodingOfPathSegments)
{
    EXPECT_EQ(percentEncodePathSegment("Urlaub 2005/\xC3\xA4.jpg"), "Urlaub%202005%2F%C3%A4.jpg");
    EXPECT_EQ(percentEncodePathSegment("a-b_c.~d"), "a-b_c.~d");
}

} // namespace
} // namespace pf::text
