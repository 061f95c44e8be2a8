#pragma once
// Folder listings: the entries of one folder whose names match a pattern,
// sorted by name without regard to case (the order users know from their
// file managers), "." and ".." included as folders as a directory search
// reports them.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pf::files {

struct DirectoryEntry {
    std::string name; // the entry's own name, no path
    bool isDirectory = false;
    std::uint64_t size = 0; // bytes; 0 for folders
    bool dangling = false;  // a symbolic link whose target is missing (size 0)
};

// Whether a listing names symbolic links whose target is missing.
enum class DanglingLinks { Skip, List };

// True when name matches the wildcard pattern: "*" any run of characters,
// "?" exactly one, letters compared without regard to case (ASCII). The
// pattern "*.*" and the empty pattern match every name, dotless ones too.
bool matchesPattern(std::string_view name, std::string_view pattern);

// Lists the entries of folder that match pattern, sorted by name without
// regard to case (ties in byte order). Entries that vanish while listing are
// left out; symbolic links report what they point to, and one whose target is
// missing is left out too unless `dangling` asks for it. A missing or
// unreadable folder gives an empty list.
std::vector<DirectoryEntry> listDirectory(const std::string& folder, std::string_view pattern,
                                          DanglingLinks dangling = DanglingLinks::Skip);

// An entry of a folder as the file system lists it: its own name, and
// whether it is a folder itself (a link to one is not).
struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// The entries of folder in the order the file system keeps them, without
// "." and "..", and without a status call wherever the listing tells the
// kind (most file systems do): for folders of hundreds of thousands of
// entries, which a sorted listing with sizes would make slow. A missing or
// unreadable folder gives an empty list.
std::vector<FolderEntry> listFolderEntries(const std::string& folder);

// Numbered directory listings with one current listing and one shared entry
// buffer, for code that walks a listing entry by entry.
class DirectoryListings {
public:
    // Starts listing `number` (-1: an unnumbered one) of folder + pattern (an
    // empty pattern means "*.*") and makes it current. Returns non-zero when
    // it found at least one entry, 0 otherwise (also for a missing folder).
    int openDirectoryListing(int number, const std::string& folder, std::string_view pattern);

    // The next entry of the current listing: 1 a file, 2 a folder, 0 no more
    // (the listing is then closed and there is no current listing).
    int nextListingEntry();

    // Name and size (bytes) of the entry nextListingEntry last returned.
    const std::string& listingEntryName() const { return m_entry.name; }
    std::uint64_t listingEntrySize() const { return m_entry.size; }

private:
    struct Listing {
        std::vector<DirectoryEntry> entries;
        std::size_t next = 0;
    };
    std::unordered_map<int, Listing> m_listings;
    int m_current = 0;
    bool m_hasCurrent = false;
    int m_nextUnnumbered = 1'000'000;
    DirectoryEntry m_entry;
};

} // namespace pf::files
