#pragma once
// EscapedOutput: everything the command line writes to a stream while one
// lives reaches the terminal with control characters escaped, so a file name
// holding an ESC sequence cannot clear the screen, retitle the window or move
// the cursor over earlier lines. Messages are written line by line and each
// line is passed through text::terminalSafe; the line breaks themselves stay.
//
// The command line installs it on standard output and standard error for the
// whole run, so no message needs escaping where it is composed. The progress
// bar, which writes its own control sequences, bypasses the streams and
// escapes its label itself.

#include <memory>
#include <ostream>
#include <streambuf>

namespace pf::cli {

class EscapedOutput {
public:
    explicit EscapedOutput(std::ostream& stream);
    // Writes what is still held and gives the stream its own buffer back.
    ~EscapedOutput();
    EscapedOutput(const EscapedOutput&) = delete;
    EscapedOutput& operator=(const EscapedOutput&) = delete;

private:
    class Buffer;
    std::ostream& m_stream;
    std::streambuf* m_original;
    std::unique_ptr<Buffer> m_buffer;
};

} // namespace pf::cli
