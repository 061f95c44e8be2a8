/*
 * Makes and recognises scratch names from their fixed parts: a leading dot, the file's name, the
 * mark, then six random characters added by the caller.
 */
#include "files/ScratchName.h"

namespace pf::files {

namespace {

constexpr std::string_view kScratchMark = ".pictureforge-";
constexpr std::size_t kLongestName = 255; // NAME_MAX of Linux file systems

} // namespace

std::string scratchStem(std::string_view name)
{
    // The dot (1), the mark (14) and the random tail (6) leave 255 - 1 - 14 - 6 = 234 characters
    // for the name; longer names are cut there.
    const std::size_t room = kLongestName - 1 - kScratchMark.size() - kScratchRandomCharacters;
    return "." + std::string(name.substr(0, room)) + std::string(kScratchMark);
}

bool isScratchName(std::string_view name)
{
    // At least 22 characters: the dot, one name character, the mark and six random characters.
    const std::size_t least = 2 + kScratchMark.size() + kScratchRandomCharacters;
    if (name.size() < least || name.front() != '.')
        return false;
    // The mark must sit right before the last six characters.
    const std::size_t mark = name.size() - kScratchRandomCharacters - kScratchMark.size();
    return name.substr(mark, kScratchMark.size()) == kScratchMark;
}

} // namespace pf::files
