#include "gallery/NameList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf::gallery {
namespace {

// Enough names to make the index grow many times over, and for some of them
// to share the part of the hash the index keeps (it must compare the names
// too); names that share long prefixes and differ by length, and the empty
// name, as a record may hold.
std::vector<std::string> manyNames()
{
    std::vector<std::string> names{"", "a", "bilder/img0.jpg", "bilder/img0.jpg0"};
    for (int n = 1; n < 300'000; ++n)
        names.push_back("bilder/img" + std::to_string(n) + ".jpg");
    return names;
}

TEST(NameList, KeepsTheOrderOfAddingAndEachNameOnce)
{
    const std::vector<std::string> names = manyNames();
    NameList list;
    for (const std::string& name : names)
        EXPECT_TRUE(list.add(name)) << name;
    for (const std::string& name : names)
        EXPECT_FALSE(list.add(name)) << name;
    EXPECT_EQ(list.strings(), names);
    for (const std::string& name : names)
        EXPECT_TRUE(list.contains(name)) << name;
    for (const std::string_view absent :
         {"bilder/img", "bilder/img0.jp", "b", "bilder/img300000.jpg"})
        EXPECT_FALSE(list.contains(absent)) << absent;
    EXPECT_FALSE(NameList().contains(""));
}

TEST(NameList, RemovingKeepsTheRestInOrderAndFindable)
{
    const std::vector<std::string> names = manyNames();
    NameList list;
    for (const std::string& name : names)
        list.add(name);
    const NameList copy = list;
    list.removeIf([](std::string_view name) { return name.ends_with("7.jpg"); });
    std::vector<std::string> rest;
    for (const std::string& name : names)
        if (!name.ends_with("7.jpg"))
            rest.push_back(name);
    EXPECT_EQ(list.strings(), rest);
    EXPECT_FALSE(list.contains("bilder/img17.jpg"));
    EXPECT_TRUE(list.contains("bilder/img18.jpg"));
    EXPECT_TRUE(list.add("bilder/img17.jpg"));
    EXPECT_EQ(list[list.size() - 1], "bilder/img17.jpg");

    // A copy is untouched by changes to its original, and equal means the
    // same names in the same order.
    EXPECT_EQ(copy.strings(), names);
    EXPECT_NE(copy, list);
    EXPECT_EQ((NameList{"x", "y"}), (NameList{"x", "y", "x"}));
    EXPECT_NE((NameList{"x", "y"}), (NameList{"y", "x"}));
    EXPECT_NE((NameList{"ab", "c"}), (NameList{"a", "bc"}));
}

} // namespace
} // namespace pf::gallery
