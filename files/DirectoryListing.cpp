/*
 * Lists folders in two ways and keeps numbered listings for code that walks them one entry at a
 * time. listDirectory filters names through matchesPattern, runs stat on each match through any
 * links, adds "." and ".." when readdir left them out, and sorts the result without regard to
 * case. DirectoryListings stores one such list for each number and hands it out through a single
 * shared m_entry. listFolderEntries skips the pattern, the sorting and most stat calls.
 */
#include "files/DirectoryListing.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace pf::files {

namespace {

// Only A-Z change, so the UTF-8 letters "Ü" and "ü" still differ.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Iterative wildcard match with one backtracking point per "*": linear in
// practice and never recursive, whatever the pattern.
bool wildcardMatch(std::string_view name, std::string_view pattern)
{
    std::size_t n = 0, p = 0;
    std::size_t starPattern = std::string_view::npos, starName = 0;
    // On a mismatch after a "*", the star takes one more name character and matching resumes just
    // after the star. Only the latest star is kept. Tracing "ab.txt" against "*.txt": "." fails
    // against "a" and then "b", and after two such retries ".txt" matches the rest.
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "a*" matches "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool lessWithoutCase(const DirectoryEntry& a, const DirectoryEntry& b)
{
    const auto& x = a.name;
    const auto& y = b.name;
    const std::size_t common = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char cx = lowerAscii(x[i]), cy = lowerAscii(y[i]);
        if (cx != cy)
            return static_cast<unsigned char>(cx) < static_cast<unsigned char>(cy);
    }
    // When the names are equal apart from case, the shorter one comes first and then byte order
    // decides, so "A" precedes "a". This keeps the order strict and total, as std::sort needs.
    if (x.size() != y.size())
        return x.size() < y.size();
    return x < y;
}

} // namespace

bool matchesPattern(std::string_view name, std::string_view pattern)
{
    // Without this, wildcardMatch would demand a dot and drop dotless names.
    if (pattern.empty() || pattern == "*.*")
        return true;
    return wildcardMatch(name, pattern);
}

std::vector<DirectoryEntry> listDirectory(const std::string& folder, std::string_view pattern,
                                          DanglingLinks dangling)
{
    std::vector<DirectoryEntry> entries;
    const std::string base = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(base.c_str());
    if (!dir)
        return entries;
    bool sawDot = false, sawDotDot = false;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        sawDot |= name == ".";
        sawDotDot |= name == "..";
        if (!matchesPattern(name, pattern))
            continue;
        struct stat info {};
        DirectoryEntry entry;
        // A flag of 0 follows links, so a link reports its target's kind and size.
        if (::fstatat(::dirfd(dir), item->d_name, &info, 0) != 0) {
            // Vanished, or a link whose target is missing.
            struct stat link {};
            // A second look, without following links, tells a dangling link apart from an entry
            // that has vanished.
            if (dangling == DanglingLinks::Skip ||
                ::fstatat(::dirfd(dir), item->d_name, &link, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISLNK(link.st_mode))
                continue;
            // A dangling link is listed as a file of size 0.
            entries.push_back({name, false, 0, true});
            continue;
        }
        entry.name = name;
        entry.isDirectory = S_ISDIR(info.st_mode);
        entry.size = entry.isDirectory ? 0 : static_cast<std::uint64_t>(info.st_size);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // Every folder search reports "." and ".."; file systems that leave them
    // out of readdir still get them, so listings behave the same everywhere.
    for (const auto& [name, seen] : {std::pair{".", sawDot}, std::pair{"..", sawDotDot}})
        if (!seen && matchesPattern(name, pattern))
            entries.push_back({name, true, 0});
    // The sort runs after "." and ".." are added, so they take their sorted place too.
    std::sort(entries.begin(), entries.end(), lessWithoutCase);
    return entries;
}

std::vector<FolderEntry> listFolderEntries(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return entries;
    while (const dirent* item = ::readdir(dir)) {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..")
            continue;
        // With DT_LNK a link to a folder counts as no folder. Only DT_UNKNOWN costs an fstatat,
        // and that call does not follow links either.
        bool isFolder = item->d_type == DT_DIR;
        if (item->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = ::fstatat(::dirfd(dir), item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(info.st_mode);
        }
        entries.push_back({std::string(name), isFolder});
    }
    ::closedir(dir);
    return entries;
}

int DirectoryListings::openDirectoryListing(int number, const std::string& folder,
                                            std::string_view pattern)
{
    // Unnumbered listings count up from 1,000,000, with a new number for each call.
    if (number < 0)
        number = m_nextUnnumbered++;
    // operator[] reuses an existing slot, so reopening a number replaces its old list and starts
    // again at the first entry.
    Listing& listing = m_listings[number];
    listing.entries = listDirectory(folder, pattern);
    listing.next = 0;
    m_current = number;
    m_hasCurrent = true;
    return listing.entries.empty() ? 0 : 1;
}

int DirectoryListings::nextListingEntry()
{
    if (!m_hasCurrent)
        return 0;
    const auto found = m_listings.find(m_current);
    // A finished listing is erased, so the map only holds listings that still have entries to
    // give.
    if (found == m_listings.end() || found->second.next >= found->second.entries.size()) {
        if (found != m_listings.end())
            m_listings.erase(found);
        m_hasCurrent = false;
        return 0;
    }
    // The entry is copied into m_entry so its name stays readable after the listing is erased.
    m_entry = found->second.entries[found->second.next++];
    // A dangling link, which is recorded as no folder, reports 1.
    return m_entry.isDirectory ? 2 : 1;
}

} // namespace pf::files
