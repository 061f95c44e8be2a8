#pragma once
// Content hashes: a 64-bit fingerprint of bytes (XXH3, from Debian's
// libxxhash), used to tell whether a file's content changed since it was
// last seen. A changed file with the same size and modification time still
// gets another hash. Not a protection against anyone forging content.

#include "common/Result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pf::files {

using ContentHash = std::uint64_t;

struct FileFingerprint {
    ContentHash hash = 0;
    std::uint64_t size = 0; // bytes
    bool operator==(const FileFingerprint&) const = default;
};

ContentHash hashBytes(std::span<const std::uint8_t> bytes);
ContentHash hashText(std::string_view text);

// Hashes a regular file's content, read in pieces (the file is never held
// whole). Fails with a reason when the path is not a readable regular file.
Result<FileFingerprint> fingerprintFile(const std::string& path);

// The hash as 16 lower-case hex digits, and back (a failure for anything
// that is not exactly 16 lower-case hex digits).
std::string hashToHex(ContentHash hash);
Result<ContentHash> hashFromHex(std::string_view text);

// A fingerprint as "<hash>-<bytes>" (the hash as hashToHex writes it, the
// size in decimal), and back (nullopt for anything else).
std::string fingerprintToText(const FileFingerprint& fingerprint);
std::optional<FileFingerprint> fingerprintFromText(std::string_view text);

} // namespace pf::files
