/*
 * Turns byte strings of unknown encoding into UTF-8 and then into forms that other outputs can
 * take: HTML character references, percent-encoded file addresses and terminal text with escaped
 * control characters. decodeOne is the shared UTF-8 check. It rejects stray continuation bytes,
 * truncated sequences, overlong forms, surrogates and code points above 0x10FFFF. Text that fails
 * this check is read as Windows-1252 instead.
 */
#include "common/TextEncoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace pf::text {

namespace {

// Code points of Windows-1252 bytes 0x80..0x9F; the rest equals Latin-1.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one code point as one to four UTF-8 bytes; the caller must pass a code point of at most
// 0x10FFFF.
void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Decodes one UTF-8 sequence at bytes[pos]; returns its length, 0 when invalid.
std::size_t decodeOne(std::string_view bytes, std::size_t pos, char32_t& code)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(pos);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (pos + length > bytes.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(pos + i) & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80, so it returns 0.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    char32_t code;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = decodeOne(bytes, pos, code);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

std::string windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Bytes 0xA0..0xFF equal their code point, so 0xE9 becomes U+00E9, written as C3 A9. The
        // five table holes such as 0x81 keep their C1 code point.
        if (byte < 0x80)
            out += c;
        else if (byte < 0xA0)
            appendUtf8(out, kWindows1252High[byte - 0x80]);
        else
            appendUtf8(out, byte);
    }
    return out;
}

std::string decodeUtf8OrWindows1252(std::string_view bytes)
{
    // Valid UTF-8 is kept unchanged. Pure ASCII counts as valid UTF-8.
    return isValidUtf8(bytes) ? std::string(bytes) : windows1252ToUtf8(bytes);
}

std::string toCharacterReferences(std::string_view utf8)
{
    // The recursion stops after one step, because windows1252ToUtf8 always yields valid UTF-8.
    // After that, decodeOne never returns 0 in the loop below.
    if (!isValidUtf8(utf8))
        return toCharacterReferences(windows1252ToUtf8(utf8));
    std::string out;
    out.reserve(utf8.size());
    char32_t code;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t length = decodeOne(utf8, pos, code);
        // Every non-ASCII character becomes a decimal reference: "é" becomes "&#233;".
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else {
            out += "&#";
            out += std::to_string(static_cast<std::uint32_t>(code));
            out += ';';
        }
        pos += length;
    }
    return out;
}

std::string fileAddress(std::string_view absolutePath)
{
    std::string address = "file://";
    std::size_t start = 0;
    while (start <= absolutePath.size()) {
        const std::size_t slash = std::min(absolutePath.find('/', start), absolutePath.size());
        address += percentEncodePathSegment(absolutePath.substr(start, slash - start));
        if (slash < absolutePath.size())
            address += '/';
        start = slash + 1;
    }
    return address;
}

std::string percentEncodePathSegment(std::string_view segment)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(segment.size());
    for (const char c : segment) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Only RFC 3986 unreserved characters pass unchanged. Each other byte is encoded on its
        // own in upper-case hex, so '/' becomes "%2F" and "é" becomes "%C3%A9".
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                                byte == '_' || byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string terminalSafe(std::string_view text)
{
    constexpr std::string_view kHexDigits = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto escape = [&](std::string_view bytes) {
        for (const char c : bytes) {
            const auto byte = static_cast<std::uint8_t>(c);
            out.append("\\x").append(1, kHexDigits[byte >> 4]).append(1, kHexDigits[byte & 0xF]);
        }
    };
    char32_t code;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = decodeOne(text, pos, code);
        // A byte that does not start a valid sequence is escaped alone, and decoding resumes at
        // the next byte.
        if (length == 0) {
            escape(text.substr(pos, 1));
            ++pos;
            continue;
        }
        // C0 controls, DEL and the C1 range are escaped byte by byte. A newline becomes "\x0a" and
        // U+0085 becomes "\xc2\x85", while other valid characters pass through whole.
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        if (control)
            escape(text.substr(pos, length));
        else
            out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

std::string asciiLower(std::string_view text)
{
    std::string out(text);
    // Only A..Z change; bytes of 0x80 and above are left as they are.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // -1 marks a character that is not a hex digit, so callers must check the value before using
    // it.
    return -1;
}

} // namespace pf::text
