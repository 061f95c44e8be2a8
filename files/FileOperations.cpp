#include "files/FileOperations.h"

#include "files/DirectoryListing.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace pf::files {

namespace {

std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool hasWildcards(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

} // namespace

std::int64_t fileSizeByName(const std::string& path)
{
    if (path.empty())
        return -1;
    const std::string trimmed = withoutTrailingSlash(path);
    const auto slash = trimmed.rfind('/');
    const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    if (hasWildcards(name)) {
        const std::string folder = slash == std::string::npos ? "." : trimmed.substr(0, slash + 1);
        for (const DirectoryEntry& entry : listDirectory(folder, name))
            return entry.isDirectory ? -2 : static_cast<std::int64_t>(entry.size);
        return -1;
    }
    struct stat info {};
    if (::stat(trimmed.c_str(), &info) != 0)
        return -1;
    if (S_ISDIR(info.st_mode))
        return -2;
    return static_cast<std::int64_t>(info.st_size);
}

bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int makeDirectory(const std::string& path)
{
    if (path.empty())
        return 0;
    return ::mkdir(path.c_str(), 0777) == 0 ? 1 : 0;
}

int copyFileReplacing(const std::string& source, const std::string& target)
{
    std::error_code error;
    if (fs::is_directory(target, error) || fs::equivalent(source, target, error))
        return 0;
    error.clear();
    if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, error) || error)
        return 0;
    // Keep the source's modification time, as a file copy on the desktop does.
    const auto modified = fs::last_write_time(source, error);
    if (!error)
        fs::last_write_time(target, modified, error);
    return 1;
}

} // namespace pf::files
