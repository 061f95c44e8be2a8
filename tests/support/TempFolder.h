/*
 * Makes a uniquely named folder under the system temp directory when constructed and deletes it
 * with all its contents when destroyed. Every helper takes a name relative to that folder and
 * joins it to path(). Copying is deleted so that only one object ever removes a given folder.
 */
#pragma once
// A fresh temporary folder for one test, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace pf::files::testing {

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp rewrites the trailing XXXXXX in place, so pattern must be a writable buffer
        // ending in those six characters; on success it holds the new folder's name.
        std::string pattern = (std::filesystem::temp_directory_path() / "pf-files-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed for " + pattern);
        m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code error;
        // Owner permissions are restored first so that remove_all can enter and empty subfolders a
        // test made unreadable; errors are collected rather than thrown, since this runs in a
        // destructor.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path with a trailing "/".
    std::string path() const { return m_path + "/"; }
    std::string operator/(const std::string& name) const { return path() + name; }

    void write(const std::string& name, const std::string& content) const
    {
        // The parent folder must already exist (makeFolder creates it); the temporary stream is
        // flushed and closed at the end of this statement.
        std::ofstream(path() + name, std::ios::binary) << content;
    }
    void makeFolder(const std::string& name) const
    {
        std::filesystem::create_directories(path() + name);
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(path() + name, std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path() + name); }

private:
    std::string m_path;
};

} // namespace pf::files::testing
