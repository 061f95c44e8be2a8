/*
 * Joins a first line and at most kListedEntries entries, each after a CR, then counts the rest.
 */
#include "gallery/ListMessage.h"

#include <algorithm>

namespace pf::gallery {

std::string listMessage(std::string_view firstLine, const std::vector<std::string>& entries)
{
    std::string text(firstLine);
    const std::size_t shown = std::min(entries.size(), kListedEntries);
    for (std::size_t i = 0; i < shown; ++i)
        text.append("\r").append(entries[i]);
    // With 23 entries: 20 listed, then "… und 3 weitere".
    if (entries.size() > shown)
        text.append("\r… und ").append(std::to_string(entries.size() - shown)).append(" weitere");
    return text;
}

} // namespace pf::gallery
