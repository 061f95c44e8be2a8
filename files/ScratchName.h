#pragma once
// The names under which files/ writes a file's new content before renaming
// it over the file: ".<name>.pictureforge-XXXXXX", in the target's own
// folder, six random letters or digits at the end. The leading dot and the
// mark keep them apart from every name a gallery or a user's picture list
// gives a file, so that whoever owns the folder can tell a leftover of a
// killed run by its name alone.

#include <string>
#include <string_view>

namespace pf::files {

inline constexpr std::size_t kScratchRandomCharacters = 6;

// ".<name>.pictureforge-": what every scratch name of name begins with. A
// very long name is cut so that the scratch name still fits a folder entry.
std::string scratchStem(std::string_view name);

// True when name has the form of a scratch name of some file.
bool isScratchName(std::string_view name);

} // namespace pf::files
