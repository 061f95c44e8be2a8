#pragma once
// Numbered output files with one current file. Every write goes to the file
// created last; a failed create or a close leaves no current file, and writes
// then write nothing and report 0. Bytes are written exactly as given: no
// conversion of characters or line ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pf::files {

class FileSlotTable {
public:
    FileSlotTable() = default;
    FileSlotTable(const FileSlotTable&) = delete;
    FileSlotTable& operator=(const FileSlotTable&) = delete;
    ~FileSlotTable(); // closes every file still open

    // Creates (or truncates) the file at path for writing and makes it the
    // current file; a file the slot held before is closed. number -1 asks for
    // an unnumbered slot, whose number is the returned value. Returns a
    // non-zero handle, or 0 on failure (the slot is unchanged, and there is
    // no current file any more).
    std::intptr_t createFileSlot(int number, const std::string& path);

    // Closes the slot's file, if any, and clears the slot.
    void closeFileSlot(int number);

    // Writes text to the current file; returns the bytes written.
    std::size_t writeText(std::string_view text);

    // Writes text followed by CR LF; returns the bytes written, line end included.
    std::size_t writeLine(std::string_view text);

    // Writes length bytes from data; returns non-zero when all were written.
    int writeBytes(const void* data, std::size_t length);

private:
    std::size_t writeToCurrent(const void* data, std::size_t length);

    std::unordered_map<int, int> m_descriptors; // slot number -> file descriptor
    int m_current = -1;                         // descriptor of the current file
    int m_nextUnnumbered = 1'000'000;
};

} // namespace pf::files
