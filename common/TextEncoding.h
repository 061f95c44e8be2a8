#pragma once
// Text encodings at the program's edges. Inside the program text is UTF-8;
// "ftp.dat" from older installations may be Windows-1252; generated pages
// carry non-ASCII as numeric character references and file names in links as
// percent-encoded URL path segments.

#include <string>
#include <string_view>

namespace pf::text {

// True when the bytes form valid UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value.
std::string windows1252ToUtf8(std::string_view bytes);

// UTF-8 when valid, Windows-1252 otherwise: the reading rule for text files
// that older versions wrote in the Windows code page.
std::string decodeUtf8OrWindows1252(std::string_view bytes);

// Every character outside ASCII becomes a decimal numeric character reference
// ("ü" -> "&#252;"); ASCII stays byte for byte, markup included. Invalid UTF-8
// is read as Windows-1252 first.
std::string toCharacterReferences(std::string_view utf8);

// Percent-encodes one URL path segment: unreserved characters
// (A-Z a-z 0-9 - . _ ~) stay, every other byte becomes %XX (upper case hex).
std::string percentEncodePathSegment(std::string_view segment);

// The file URL of an absolute path: "file://" and the path, each segment
// percent-encoded, so a blank or "#" in a folder name does not end it early.
std::string fileAddress(std::string_view absolutePath);

// Text as a terminal may show it: every control character (C0 with tab, CR
// and LF, DEL, and C1 as UTF-8 encodes it) and every byte that is not part of
// valid UTF-8 becomes "\xhh", one escape a byte in lower-case hex ("\x1b" for
// ESC, "\xc2\x9b" for the C1 CSI). Printable text, valid UTF-8 letters
// such as "ü" included, stays byte for byte. A file name shown this way
// cannot move the cursor, clear the screen or retitle the window.
std::string terminalSafe(std::string_view text);

// Lower-cases ASCII letters only; other bytes stay.
std::string asciiLower(std::string_view text);

// The value of a hex digit ("0"-"9", "a"-"f", "A"-"F"), or -1 for any other byte.
int hexDigitValue(char c);

} // namespace pf::text
