#include "cli/EscapedOutput.h"

#include "common/TextEncoding.h"

#include <string>
#include <string_view>

namespace pf::cli {

// Holds the text of the current line and hands it on escaped when the line
// ends or the stream is flushed (standard error flushes after every <<).
class EscapedOutput::Buffer final : public std::streambuf {
public:
    explicit Buffer(std::streambuf* target) : m_target(target) {}
    ~Buffer() override
    {
        pass(m_pending.size());
        m_target->pubsync();
    }

protected:
    int_type overflow(int_type character) override
    {
        if (traits_type::eq_int_type(character, traits_type::eof()))
            return traits_type::not_eof(character);
        const char c = traits_type::to_char_type(character);
        return xsputn(&c, 1) == 1 ? character : traits_type::eof();
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        std::string_view rest(text, static_cast<std::size_t>(count));
        for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos;) {
            m_pending.append(rest.substr(0, end));
            pass(m_pending.size());
            if (m_target->sputc('\n') == traits_type::eof())
                return traits_type::eof();
            rest.remove_prefix(end + 1);
        }
        m_pending.append(rest);
        return count;
    }

    int sync() override
    {
        pass(m_pending.size() - unfinishedCharacter());
        return m_target->pubsync();
    }

private:
    // Escapes and writes the first count held bytes.
    void pass(std::size_t count)
    {
        const std::string shown = text::terminalSafe(std::string_view(m_pending).substr(0, count));
        m_target->sputn(shown.data(), static_cast<std::streamsize>(shown.size()));
        m_pending.erase(0, count);
    }

    // The bytes at the end that begin a UTF-8 character whose remaining bytes
    // have not been written yet: a flush between them must not escape them.
    std::size_t unfinishedCharacter() const
    {
        const std::size_t size = m_pending.size();
        for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
            const auto byte = static_cast<unsigned char>(m_pending[size - back]);
            if ((byte & 0xC0) == 0x80)
                continue; // a continuation byte: look further back for the lead
            const std::size_t length = (byte & 0xE0) == 0xC0   ? 2
                                       : (byte & 0xF0) == 0xE0 ? 3
                                       : (byte & 0xF8) == 0xF0 ? 4
                                                               : 1;
            return length > back ? back : 0;
        }
        return 0;
    }

    std::streambuf* m_target;
    std::string m_pending;
};

EscapedOutput::EscapedOutput(std::ostream& stream)
    : m_stream(stream), m_original(stream.rdbuf()), m_buffer(std::make_unique<Buffer>(m_original))
{
    m_stream.rdbuf(m_buffer.get());
}

EscapedOutput::~EscapedOutput()
{
    m_stream.rdbuf(m_original);
    m_buffer.reset();
}

} // namespace pf::cli
