/*
 * Reads and writes the build record, a text file below the output folder that lists the files a
 * build made, their fingerprints, the stamps of copied files and one line of key=value fields for
 * the gallery and for each picture. The first line is the magic word and the format version. Then,
 * in this order, come "file" lines, "content" lines, "copied" lines, an optional "gallery" line
 * and "picture <index>" lines. The reader relies on that order: a fingerprint is kept only for a
 * listed file, and copy stamps only for a file with a fingerprint. Every field is percent-escaped
 * so that a single blank always separates words. Unknown line kinds are skipped, a newer version
 * is refused, and a malformed line is reported with its line number.
 */
#include "gallery/BuildRecord.h"

#include "common/Reasons.h"
#include "common/TextEncoding.h"
#include "files/AtomicFile.h"
#include "files/InputFile.h"
#include "gallery/OutputTree.h"

#include <algorithm>
#include <charconv>

namespace pf::gallery {

namespace {

// The first word of the first line; a file that starts otherwise is not a build record.
constexpr std::string_view kMagic = "pictureforge-record";
// A record of a hundred thousand pictures with their fingerprints stays far
// below this; anything larger is not one of ours.
constexpr std::size_t kMaxRecordBytes = std::size_t{256} << 20;

// Blanks and control bytes are escaped so a field is always one word, DEL for the same reason, and
// "%" so the escape can be undone; for example "a b" becomes "a%20b".
bool needsEscape(unsigned char byte)
{
    return byte <= 0x20 || byte == 0x7F || byte == '%';
}

// Appends text escaped to out: a record of many pictures is made of
// hundreds of thousands of fields, each appended in place.
void appendEscaped(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (needsEscape(byte)) {
            out += '%';
            // High nibble then low nibble: byte 0x7F gives "%7F".
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
}

// "<kind> <escaped file>"
void appendLineStart(std::string& out, std::string_view kind, std::string_view file)
{
    out.append(kind).append(" ");
    appendEscaped(out, file);
}

// Undoes appendEscaped; nullopt when a "%" is not followed by two hexadecimal digits.
std::optional<std::string> unescapeField(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Fewer than two characters follow the "%": in "ab%2" (size 4) i is 2 and i + 2 is 4, so
        // the field is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = text::hexDigitValue(text[i + 1]);
        const int low = text::hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Splits on single blanks and keeps empty words, so "a  b" gives "a", "", "b" and an empty line
// gives one empty word. The `<=` pushes the last word even when it is empty, so words[0] always
// exists.
std::vector<std::string_view> splitBlanks(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t blank = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, blank - start));
        start = blank + 1;
    }
    return words;
}

// Accepts only a whole decimal number that fits an int and is not negative; empty text, trailing
// characters and overflow all give nullopt.
std::optional<int> parseIndex(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// A key is non-empty and uses only lowercase ASCII letters, digits and "-".
bool isKey(std::string_view key)
{
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// Whether text is a value as the record writes it: every "%" followed by
// two hexadecimal digits, no blank.
bool isEscapedValue(std::string_view text)
{
    // The same checks as unescapeField, plus no bare blank; an empty value passes, so "key=" is a
    // valid field.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ')
            return false;
        if (text[i] != '%')
            continue;
        if (i + 2 >= text.size() || text::hexDigitValue(text[i + 1]) < 0 ||
            text::hexDigitValue(text[i + 2]) < 0)
            return false;
        i += 2;
    }
    return true;
}

// The key=value fields of a line from words[from] on; nullopt when one is
// malformed.
std::optional<PictureRecord> keyValueFields(const std::vector<std::string_view>& words,
                                            std::size_t from)
{
    // No words after the line's kind: a record without fields, because fromFieldsText refuses
    // empty text.
    if (from >= words.size())
        return PictureRecord{};
    // The words are views into the same line, so the span from the first field's start to the last
    // word's end is the original field text, blanks included.
    const char* const start = words[from].data();
    const std::string_view last = words.back();
    return PictureRecord::fromFieldsText(
        std::string_view(start, static_cast<std::size_t>(last.data() + last.size() - start)));
}

// Where the word "key=..." starts in fields (words separated by one blank;
// a blank is always escaped inside a value); npos when there is none. The
// last one counts, as when the line is read field by field.
std::size_t findField(std::string_view fields, std::string_view key)
{
    std::size_t found = std::string_view::npos;
    std::size_t from = 0;
    while (from < fields.size()) {
        const std::size_t at = fields.find(key, from);
        if (at == std::string_view::npos)
            break;
        // A match counts only at a word start and only when "=" follows it. For key "stamp" in
        // "source-stamp=1 stamp=2", the hit at 7 follows "-" and is skipped; the hit at 15 follows
        // a blank and is taken.
        if ((at == 0 || fields[at - 1] == ' ') && at + key.size() < fields.size() &&
            fields[at + key.size()] == '=')
            found = at;
        from = at + 1;
    }
    return found;
}

} // namespace

// The value runs to the next blank or the end and is unescaped; nullopt when the key is absent or
// its value is badly escaped.
std::optional<std::string> PictureRecord::field(std::string_view key) const
{
    const std::size_t at = findField(m_text, key);
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t start = at + key.size() + 1;
    const std::size_t end = std::min(m_text.find(' ', start), m_text.size());
    return unescapeField(std::string_view(m_text).substr(start, end - start));
}

// An existing field (the last one, as findField finds it) is replaced in place; otherwise the word
// is appended after a blank. Earlier duplicates stay, but field() reads the last, so the new value
// is the one read back.
void PictureRecord::setField(std::string_view key, std::string_view value)
{
    std::string word(key);
    word += '=';
    appendEscaped(word, value);
    const std::size_t at = findField(m_text, key);
    if (at == std::string::npos) {
        if (!m_text.empty())
            m_text += ' ';
        m_text += word;
        return;
    }
    const std::size_t end = std::min(m_text.find(' ', at), m_text.size());
    m_text.replace(at, end - at, word);
}

// Every blank-separated word must be key=value with a valid key and an escaped value. An empty
// text, a doubled blank or a trailing blank yields an empty word, and the whole text is refused.
std::optional<PictureRecord> PictureRecord::fromFieldsText(std::string_view text)
{
    PictureRecord fields;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t blank = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, blank - start);
        const std::size_t equals = word.find('=');
        if (equals == std::string_view::npos || !isKey(word.substr(0, equals)) ||
            !isEscapedValue(word.substr(equals + 1)))
            return std::nullopt;
        start = blank + 1;
    }
    fields.m_text = text;
    return fields;
}

// A dropped file loses its fingerprint and copy stamps with it, so no content or copied line can
// name a file that is no longer listed.
void BuildRecord::removeFiles(const std::function<bool(std::string_view)>& drop)
{
    m_files.removeIf([&](std::string_view file) {
        if (!drop(file))
            return false;
        clearFileContent(file);
        return true;
    });
}

const files::FileFingerprint* BuildRecord::fileContent(std::string_view relativePath) const
{
    if (m_contents.empty())
        return nullptr; // spares hashing the name
    const auto found = m_contents.find(relativePath);
    return found == m_contents.end() ? nullptr : &found->second;
}

// Ignored for a file that is not listed; this keeps the file → content order the reader enforces.
void BuildRecord::setFileContent(std::string_view relativePath,
                                 const files::FileFingerprint& content)
{
    if (hasFile(relativePath))
        m_contents.insert_or_assign(std::string(relativePath), content);
}

// The stamps go too, since setCopyStamps accepts them only for a file with a fingerprint.
void BuildRecord::clearFileContent(std::string_view relativePath)
{
    if (const auto found = m_contents.find(relativePath); found != m_contents.end())
        m_contents.erase(found);
    if (const auto found = m_copyStamps.find(relativePath); found != m_copyStamps.end())
        m_copyStamps.erase(found);
}

const CopyStamps* BuildRecord::copyStamps(std::string_view relativePath) const
{
    if (m_copyStamps.empty())
        return nullptr; // spares hashing the name
    const auto found = m_copyStamps.find(relativePath);
    return found == m_copyStamps.end() ? nullptr : &found->second;
}

// Ignored unless the file has a fingerprint.
void BuildRecord::setCopyStamps(std::string_view relativePath, const CopyStamps& stamps)
{
    if (fileContent(relativePath))
        m_copyStamps.insert_or_assign(std::string(relativePath), stamps);
}

// Carries only the listed files that keep accepts, with their fingerprints and stamps; the gallery
// and picture lines are not carried.
BuildRecord BuildRecord::filesOnly(const std::function<bool(std::string_view)>& keep) const
{
    BuildRecord files;
    for (const std::string_view file : m_files) {
        if (!keep(file))
            continue;
        files.addFile(file);
        if (const files::FileFingerprint* content = fileContent(file))
            files.m_contents.emplace(file, *content);
        if (const CopyStamps* stamps = copyStamps(file))
            files.m_copyStamps.emplace(file, *stamps);
    }
    return files;
}

bool BuildRecord::operator==(const BuildRecord& other) const
{
    return m_files == other.m_files && pictures == other.pictures && gallery == other.gallery &&
           m_contents == other.m_contents && m_copyStamps == other.m_copyStamps;
}

// Accepts the root page name, or exactly "<folder>/<name>" where the folder is one of the three
// gallery folders and the name is one path component other than "." and "..", with no further "/"
// or NUL.
bool isRecordablePath(std::string_view relativePath)
{
    if (relativePath == kRootPageName)
        return true;
    const std::size_t slash = relativePath.find('/');
    if (slash == std::string_view::npos)
        return false;
    const std::string_view folder = relativePath.substr(0, slash);
    const std::string_view name = relativePath.substr(slash + 1);
    if (folder != kPictureFolder && folder != kPageFolder && folder != kRawFolder)
        return false;
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string formatBuildRecord(const BuildRecord& record)
{
    std::string text;
    // The header: magic, a blank, the format version, newline.
    text.append(kMagic).append(" ").append(std::to_string(kBuildRecordVersion)).append("\n");
    for (const std::string_view file : record.files()) {
        appendLineStart(text, "file", file);
        text.append("\n");
    }
    for (const std::string_view file : record.files()) {
        if (const files::FileFingerprint* content = record.fileContent(file)) {
            appendLineStart(text, "content", file);
            text.append(" ").append(files::fingerprintToText(*content)).append("\n");
        }
    }
    for (const std::string_view file : record.files()) {
        if (const CopyStamps* stamps = record.copyStamps(file)) {
            appendLineStart(text, "copied", file);
            text.append(" source-stamp=")
                .append(files::fileStampToText(stamps->source))
                .append(" copy-stamp=")
                .append(files::fileStampToText(stamps->copy))
                .append(stamps->locationKept ? " location=kept" : " location=gone")
                .append("\n");
        }
    }
    // A line without fields gets no trailing blank; the reader would take the empty word after it
    // as a malformed field and call the line damaged.
    const auto appendFields = [&](const PictureRecord& line) {
        if (!line.fieldsText().empty())
            text.append(" ").append(line.fieldsText());
        text.append("\n");
    };
    if (record.gallery) {
        text.append("gallery");
        appendFields(*record.gallery);
    }
    for (const PictureRecord& picture : record.pictures) {
        text.append("picture ").append(std::to_string(picture.index));
        appendFields(picture);
    }
    return text;
}

Result<BuildRecord> parseBuildRecord(std::string_view text)
{
    // A text without any newline is refused, even when it starts with the magic word.
    const std::size_t firstEnd = text.find('\n');
    if (firstEnd == std::string_view::npos)
        return fail(Reason::NotABuildRecord);
    const std::vector<std::string_view> head = splitBlanks(text.substr(0, firstEnd));
    if (head.size() != 2 || head[0] != kMagic)
        return fail(Reason::NotABuildRecord);
    const std::optional<int> version = parseIndex(head[1]);
    if (!version || *version < 1)
        return fail(Reason::NotABuildRecord);
    // A newer record is reported with its version, apart from a damaged one.
    if (*version > kBuildRecordVersion)
        return fail(Reason::BuildRecordTooNew, *version);

    BuildRecord record;
    std::size_t start = firstEnd + 1;
    int lineNumber = 1;
    while (start < text.size()) {
        ++lineNumber;
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        // On a last line without a newline, start passes the end and the loop stops.
        start = end + 1;
        const auto damaged = [&] { return fail(Reason::BuildRecordDamaged, lineNumber); };
        if (line.empty())
            continue;
        const std::vector<std::string_view> words = splitBlanks(line);
        // words is never empty (see splitBlanks), so words[0] is always there.
        if (words[0] == "file") {
            if (words.size() != 2)
                return damaged();
            std::optional<std::string> path = unescapeField(words[1]);
            if (!path || !isRecordablePath(*path))
                return damaged();
            record.addFile(std::move(*path));
        } else if (words[0] == "content") {
            // After the file lines: the file it names must be listed.
            if (words.size() != 3)
                return damaged();
            const std::optional<std::string> path = unescapeField(words[1]);
            const std::optional<files::FileFingerprint> content =
                files::fingerprintFromText(words[2]);
            if (!path || !content || !record.hasFile(*path))
                return damaged();
            record.setFileContent(*path, *content);
        } else if (words[0] == "copied") {
            // After the content lines. A line without both stamps (or with
            // stamps of a form this reader does not know) only costs a copy.
            if (words.size() < 2)
                return damaged();
            const std::optional<std::string> path = unescapeField(words[1]);
            if (!path || !record.hasFile(*path))
                return damaged();
            std::optional<PictureRecord> fields = keyValueFields(words, 2);
            if (!fields)
                return damaged();
            const std::optional<std::string> source = fields->field("source-stamp");
            const std::optional<std::string> copy = fields->field("copy-stamp");
            const std::optional<files::FileStamp> sourceStamp =
                source ? files::fileStampFromText(*source) : std::nullopt;
            const std::optional<files::FileStamp> copyStamp =
                copy ? files::fileStampFromText(*copy) : std::nullopt;
            // "gone": the copy was read back without any position. An
            // earlier build's "removed" took out the EXIF GPS directory and
            // XMP's exif:GPS* alone, so its copies are made again.
            const std::optional<std::string> location = fields->field("location");
            // Stamps are kept only when both parse and the location is "kept" or "gone"; otherwise
            // the line is dropped without failing the record.
            if (sourceStamp && copyStamp && location &&
                (*location == "kept" || *location == "gone"))
                record.setCopyStamps(*path, {*sourceStamp, *copyStamp, *location == "kept"});
        } else if (words[0] == "picture" || words[0] == "gallery") {
            const bool isPicture = words[0] == "picture";
            if (isPicture && words.size() < 2)
                return damaged();
            // The gallery line has no index word; it gets 0 and its fields start at word 1.
            const std::optional<int> index = isPicture ? parseIndex(words[1]) : 0;
            if (!index)
                return damaged();
            std::optional<PictureRecord> fields = keyValueFields(words, isPicture ? 2 : 1);
            if (!fields)
                return damaged();
            fields->index = *index;
            // Pictures are kept in file order. A second gallery line replaces the first.
            if (isPicture)
                record.pictures.push_back(std::move(*fields));
            else
                record.gallery = std::move(*fields);
        }
        // Lines of other kinds belong to later versions of this format.
    }
    return record;
}

std::string buildRecordPath(std::string_view outputFolder)
{
    std::string path(outputFolder);
    // Adds a "/" unless the folder already ends with one.
    if (path.empty() || path.back() != '/')
        path += '/';
    path += kBuildRecordName;
    return path;
}

std::optional<BuildRecord> readBuildRecord(std::string_view outputFolder)
{
    files::ReadLimits limits;
    limits.maxBytes = kMaxRecordBytes;
    // The record is read with at most kMaxRecordBytes and without following links.
    limits.followLinks = false;
    const Result<std::vector<std::uint8_t>> bytes =
        files::readWholeFile(buildRecordPath(outputFolder), limits);
    // A missing, oversized, unreadable, damaged or newer record all give nullopt, and the reason
    // is not passed on.
    if (!bytes)
        return std::nullopt;
    Result<BuildRecord> record = parseBuildRecord(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!record)
        return std::nullopt;
    return std::move(*record);
}

Status writeBuildRecord(std::string_view outputFolder, const BuildRecord& record)
{
    const std::string text = formatBuildRecord(record);
    // The record is written whole through files::writeFileAtomically with mode 0644.
    return files::writeFileAtomically(
        buildRecordPath(outputFolder),
        {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, 0644, true);
}

} // namespace pf::gallery
