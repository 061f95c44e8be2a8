/*
 * Hashes bytes, text and whole files with 64-bit XXH3, and turns hashes and fingerprints into text
 * and back. fingerprintFile feeds the file through one XXH3 state in 64 KiB pieces and counts the
 * bytes as it goes, so the size in the fingerprint is the number of bytes that were actually
 * hashed. The text forms are exactly 16 lower-case hex digits, optionally followed by "-" and the
 * size in decimal, and the readers accept nothing else.
 */
#include "files/ContentHash.h"

#include "common/Reasons.h"
#include "files/InputFile.h"

#include <xxhash.h>

#include <charconv>
#include <memory>
#include <vector>

namespace pf::files {

namespace {

constexpr std::size_t kReadPiece = std::size_t{1} << 16;

struct StateDeleter {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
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
    InputFile file(path);
    if (!file.isOpen())
        return failureReason(path, file.failure());
    // StateDeleter frees the state on every return, including the return for a read failure.
    const std::unique_ptr<XXH3_state_t, StateDeleter> state(XXH3_createState());
    if (!state || XXH3_64bits_reset(state.get()) != XXH_OK)
        return fail(Reason::NoMemoryToRead, path);
    std::vector<std::uint8_t> piece(kReadPiece);
    FileFingerprint fingerprint;
    for (;;) {
        const ReadCount got = file.read(piece);
        if (got.error != 0)
            return fail(Reason::CannotRead, path, systemErrorText(got.error));
        (void)XXH3_64bits_update(state.get(), piece.data(), got.bytes);
        fingerprint.size += got.bytes;
        // A short read is taken as the end of the file. A file whose size is a multiple of 65536
        // goes round once more and stops on the read that returns 0 bytes.
        if (got.bytes < piece.size())
            break;
    }
    fingerprint.hash = XXH3_64bits_digest(state.get());
    return fingerprint;
}

std::string hashToHex(ContentHash hash)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    // Fills the text from the last digit backwards, taking four bits at a time, so 0x1f becomes
    // "000000000000001f".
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
        // Upper-case digits are refused, so only the form that hashToHex writes reads back.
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

std::string fingerprintToText(const FileFingerprint& fingerprint)
{
    return hashToHex(fingerprint.hash) + '-' + std::to_string(fingerprint.size);
}

std::optional<FileFingerprint> fingerprintFromText(std::string_view text)
{
    // 16 digits, the "-" and at least one size digit make 18 characters, so "<hash>-" alone is
    // refused. from_chars takes no sign, reports an overflowing size as an error, and stop != end
    // refuses anything after the number, such as "12 ".
    if (text.size() < 18 || text[16] != '-')
        return std::nullopt;
    const Result<ContentHash> hash = hashFromHex(text.substr(0, 16));
    std::uint64_t size = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + 17, end, size);
    if (!hash || error != std::errc() || stop != end)
        return std::nullopt;
    return FileFingerprint{*hash, size};
}

} // namespace pf::files
