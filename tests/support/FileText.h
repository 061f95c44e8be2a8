#pragma once
// Whole files as text, for tests that look at what a server or the program
// wrote, or set up what it reads.

#include <fstream>
#include <sstream>
#include <string>

namespace pf::testing {

// The file's bytes; empty when it cannot be read.
inline std::string readFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the file's bytes with text.
inline void writeFileText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace pf::testing
