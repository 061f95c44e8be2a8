/*
 * Passes the UTF-8 text to text::toCharacterReferences and returns the result.
 */
#include "gallery/PageText.h"

#include "common/TextEncoding.h"

namespace pf::gallery::detail {

std::string userText(std::string_view utf8)
{
    return text::toCharacterReferences(utf8);
}

} // namespace pf::gallery::detail
