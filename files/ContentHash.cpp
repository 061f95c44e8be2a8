#include "files/ContentHash.h"

#include "common/Reasons.h"

#include <xxhash.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pf::files {

namespace {

constexpr std::size_t kReadPiece = std::size_t{1} << 16;

struct StateDeleter {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

} // namespace

ContentHash hashBytes(std::span<const std::uint8_t> bytes)
{
    return XXH3_64bits(bytes.data(), bytes.size());
}

ContentHash hashText(std::string_view text)
{
    return XXH3_64bits(text.data(), text.size());
}

Result<FileFingerprint> fingerprintFile(const std::string& path)
{
    // O_NONBLOCK: a FIFO named like a gallery file must not hang us; it is
    // refused below as not regular.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return fail(Reason::CannotOpen, path, systemErrorText(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return fail(Reason::CannotRead, path, systemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        return fail(Reason::NotARegularFile, path);
    const std::unique_ptr<XXH3_state_t, StateDeleter> state(XXH3_createState());
    if (!state || XXH3_64bits_reset(state.get()) != XXH_OK)
        return fail(Reason::NoMemoryToRead, path);
    std::vector<std::uint8_t> piece(kReadPiece);
    FileFingerprint fingerprint;
    for (;;) {
        const ssize_t n = ::read(file.get(), piece.data(), piece.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(Reason::CannotRead, path, systemErrorText(errno));
        if (n == 0)
            break;
        (void)XXH3_64bits_update(state.get(), piece.data(), static_cast<std::size_t>(n));
        fingerprint.size += static_cast<std::uint64_t>(n);
    }
    fingerprint.hash = XXH3_64bits_digest(state.get());
    return fingerprint;
}

std::string hashToHex(ContentHash hash)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        text[static_cast<std::size_t>(i)] = digits[hash & 0xF];
    return text;
}

Result<ContentHash> hashFromHex(std::string_view text)
{
    if (text.size() != 16)
        return fail(Reason::NotAContentHash, text);
    ContentHash hash = 0;
    for (const char c : text) {
        int value = -1;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        if (value < 0)
            return fail(Reason::NotAContentHash, text);
        hash = (hash << 4) | static_cast<ContentHash>(value);
    }
    return hash;
}

} // namespace pf::files
