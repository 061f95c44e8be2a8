#include "files/AppendFile.h"

#include "files/WriteAll.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace pf::files {

AppendFile::AppendFile(const std::string& path)
    : m_descriptor(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW))
{
}

AppendFile::AppendFile(AppendFile&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept
{
    if (this != &other) {
        close();
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

AppendFile::~AppendFile()
{
    close();
}

bool AppendFile::append(std::string_view line)
{
    // With O_APPEND each write lands at the end as one piece; only a write
    // cut short (a full disk, a crash) leaves the line torn.
    if (!isOpen())
        return false;
    if (writeAll(m_descriptor, {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()}) !=
        0) {
        close();
        return false;
    }
    return true;
}

void AppendFile::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

} // namespace pf::files
