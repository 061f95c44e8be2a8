/*
 * Maps slot numbers to open descriptors and tracks one current descriptor that every write goes
 * to. createFileSlot replaces a slot's file and makes it current, and closeFileSlot clears the
 * current one only when it belongs to that slot. Writes loop on write(2) until all bytes are out,
 * retrying on EINTR.
 */
#include "files/FileSlots.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pf::files {

FileSlotTable::~FileSlotTable()
{
    for (const auto& [number, descriptor] : m_descriptors)
        ::close(descriptor);
}

std::intptr_t FileSlotTable::createFileSlot(int number, const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        // A failed open drops the current file, even though the slot keeps its old descriptor.
        m_current = -1;
        return 0;
    }
    if (number < 0)
        number = m_nextUnnumbered++;
    if (const auto old = m_descriptors.find(number); old != m_descriptors.end())
        ::close(old->second);
    m_descriptors[number] = descriptor;
    m_current = descriptor;
    // Unnumbered slots count up from 1,000,000, and such a number is itself the handle; a lower
    // number returns descriptor + 1, so descriptor 0 still gives a non-zero handle.
    return number >= 1'000'000 ? number : descriptor + 1;
}

void FileSlotTable::closeFileSlot(int number)
{
    const auto found = m_descriptors.find(number);
    if (found == m_descriptors.end())
        return;
    if (found->second == m_current)
        m_current = -1;
    ::close(found->second);
    m_descriptors.erase(found);
}

std::size_t FileSlotTable::writeToCurrent(const void* data, std::size_t length)
{
    if (m_current < 0 || data == nullptr)
        return 0;
    const auto* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (written < length) {
        const ssize_t n = ::write(m_current, bytes + written, length - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    return written;
}

std::size_t FileSlotTable::writeText(std::string_view text)
{
    return writeToCurrent(text.data(), text.size());
}

std::size_t FileSlotTable::writeLine(std::string_view text)
{
    if (m_current < 0)
        return 0;
    const std::size_t written = writeToCurrent(text.data(), text.size());
    // The CR LF is tried even after a short write of the text.
    return written + writeToCurrent("\r\n", 2);
}

int FileSlotTable::writeBytes(const void* data, std::size_t length)
{
    if (length == 0)
        return 0;
    return writeToCurrent(data, length) == length ? 1 : 0;
}

} // namespace pf::files
