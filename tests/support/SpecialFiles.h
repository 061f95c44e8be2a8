#pragma once
// Files that are not regular files, named as the tests need them: a FIFO
// (opening it for reading would wait for a writer), a socket and a link to
// a device that never ends (/dev/zero).

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pf::testing {

// Makes each kind at path; false when the system would not.
inline bool makeFifo(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0644) == 0;
}

inline bool makeDeviceLink(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_symlink("/dev/zero", path, error);
    return !error;
}

// The socket file stays after its descriptor is closed.
inline bool makeSocketFile(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool made =
        socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (socket >= 0)
        ::close(socket);
    return made;
}

// Every kind with its name for a table of cases.
struct SpecialFileKind {
    const char* name;
    bool (*make)(const std::string& path);
};
inline constexpr SpecialFileKind kSpecialFileKinds[] = {
    {"FIFO", makeFifo},
    {"device", makeDeviceLink},
    {"socket", makeSocketFile},
};

} // namespace pf::testing
