/*
 * Checks the folder listing helpers: wildcard matching of names, a sorted listing with sizes and
 * folder flags, a plain list of entries, and a numbered listing in DirectoryListings walked one
 * entry at a time. Matching ignores case, listings include . and .., and a missing folder or a
 * refused number yields 0 or an empty list.
 */
#include "files/DirectoryListing.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace pf::files {
namespace {

using testing::TempFolder;

TEST(DirectoryListing, PatternMatching)
{
    // A pattern must cover the whole name (a.jpeg and x.jpg.bak fail), an empty pattern and *.*
    // match names without a dot, and the last case, with many stars and no match, is one where
    // simple backtracking tries a great many splits.
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } const cases[] = {
        {"a.jpg", "*.jpg", true},       {"D.JPG", "*.jpg", true},
        {"a.jpeg", "*.jpg", false},     {"x.jpg.bak", "*.jpg", false},
        {"README", "*.*", true},        {"README", "", true},
        {"img1.png", "img?.png", true}, {"img12.png", "img?.png", false},
        {"abcabcx", "*abc*x", true},    {".", "*.*", true},
        {"..", "*.jpg", false},         {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(matchesPattern(c.name, c.pattern), c.matches);
    }
}

TEST(DirectoryListing, SortsByNameWithoutCaseAndReportsFolders)
{
    TempFolder folder;
    folder.write("b.png", "bb");
    folder.write("a.jpg", "a");
    folder.write("C.bmp", "");
    folder.write("d.JPG", "dddd");
    folder.makeFolder("x.jpg");

    std::vector<std::string> names;
    for (const DirectoryEntry& entry : listDirectory(folder.path(), "*.*"))
        names.push_back(entry.name + (entry.isDirectory ? "/" : ""));
    // The . and .. entries come first; the other names are compared without case, so C.bmp falls
    // between b.png and d.JPG. The folder x.jpg matches too.
    EXPECT_EQ(names, (std::vector<std::string>{"./", "../", "a.jpg", "b.png", "C.bmp", "d.JPG",
                                               "x.jpg/"}));

    const auto jpegs = listDirectory(folder.path(), "*.jpg");
    // The three matches are a.jpg, d.JPG and the folder x.jpg; d.JPG's size of 4 comes from
    // "dddd".
    ASSERT_EQ(jpegs.size(), 3u);
    EXPECT_EQ(jpegs[1].name, "d.JPG");
    EXPECT_EQ(jpegs[1].size, 4u);
    EXPECT_TRUE(jpegs[2].isDirectory);
}

TEST(DirectoryListing, FolderEntriesTellFoldersFromLinksAndFiles)
{
    TempFolder folder;
    folder.write("a.jpg", "a");
    folder.makeFolder("sub");
    // path() ends with a slash, so the names are appended directly.
    std::filesystem::create_directory_symlink(folder.path() + "sub", folder.path() + "link");
    std::filesystem::create_symlink(folder.path() + "missing", folder.path() + "dangling");

    std::vector<std::string> names;
    for (const FolderEntry& entry : listFolderEntries(folder.path()))
        names.push_back(entry.name + (entry.isFolder ? "/" : ""));
    std::sort(names.begin(), names.end());
    // Only the real folder is flagged; the link to it and the dangling link count as non-folders,
    // and . and .. are not listed.
    EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "dangling", "link", "sub/"}));
    EXPECT_TRUE(listFolderEntries(folder.path() + "missing").empty());
}

TEST(DirectoryListing, NumberedListingWalksEntriesThenCloses)
{
    TempFolder folder;
    folder.write("one.jpg", "1");
    folder.makeFolder("sub");
    DirectoryListings listings;

    // With and without the trailing "/" the same folder is searched.
    for (const std::string& path :
         {folder.path(), folder.path().substr(0, folder.path().size() - 1)}) {
        SCOPED_TRACE(path);
        ASSERT_NE(listings.openDirectoryListing(0, path, "*.jpg"), 0);
        // nextListingEntry gives 1 for a file, 2 for a folder and 0 once the entries run out,
        // which also closes the listing.
        EXPECT_EQ(listings.nextListingEntry(), 1);
        EXPECT_EQ(listings.listingEntryName(), "one.jpg");
        EXPECT_EQ(listings.listingEntrySize(), 1u);
        EXPECT_EQ(listings.nextListingEntry(), 0);
        EXPECT_EQ(listings.nextListingEntry(), 0); // closed: no current listing
    }

    // An empty pattern matches every name; the empty folder holds only . and ..
    ASSERT_NE(listings.openDirectoryListing(0, folder / "sub", ""), 0);
    EXPECT_EQ(listings.nextListingEntry(), 2);
    EXPECT_EQ(listings.listingEntryName(), ".");
    EXPECT_EQ(listings.nextListingEntry(), 2);
    EXPECT_EQ(listings.listingEntryName(), "..");
    EXPECT_EQ(listings.nextListingEntry(), 0);

    EXPECT_EQ(listings.openDirectoryListing(0, folder / "missing", "*.*"), 0);
    // -1 is refused as a listing number even though the folder exists.
    EXPECT_EQ(listings.openDirectoryListing(-1, folder.path(), "*.gif"), 0);
}

} // namespace
} // namespace pf::files
