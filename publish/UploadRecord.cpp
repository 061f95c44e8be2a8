#include "publish/UploadRecord.h"

#include "common/Reasons.h"
#include "common/TextEncoding.h"
#include "files/AtomicFile.h"
#include "files/InputFile.h"
#include "publish/FtpClient.h"
#include "publish/ServerMark.h"

#include <charconv>

namespace pf::publish {

namespace {

constexpr std::string_view kHeader = "pictureforge-upload 2";
constexpr std::string_view kMarkPrefix = "mark ";

std::string targetLine(const UploadTarget& target)
{
    return "target " + text::percentEncodePathSegment(target.host) + ' ' +
           std::to_string(target.port) + ' ' + text::percentEncodePathSegment(target.user) + ' ' +
           text::percentEncodePathSegment(target.remoteFolder);
}

std::string sentLine(const std::string& remoteName, const files::FileFingerprint& content)
{
    return "+ " + files::hashToHex(content.hash) + ' ' + std::to_string(content.size) + ' ' +
           remoteName + '\n';
}

// The next line of text from at, without its "\n"; nullopt at the end and for
// a last line without "\n" (a line torn by a crash is not trusted).
std::optional<std::string_view> nextLine(std::string_view text, std::size_t& at)
{
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos)
        return std::nullopt;
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    return line;
}

} // namespace

std::optional<UploadTarget> uploadTargetOf(std::string_view hostText, int defaultPort,
                                           std::string_view user, std::string_view remoteFolder)
{
    const std::optional<FtpEndpoint> endpoint = parseFtpHost(hostText, defaultPort);
    if (!endpoint)
        return std::nullopt;
    UploadTarget target;
    target.host = text::asciiLower(endpoint->host); // host names ignore case
    target.port = endpoint->port;
    target.user = std::string(user);
    // "www" and "www/" name the same folder.
    while (remoteFolder.size() > 1 && remoteFolder.back() == '/')
        remoteFolder.remove_suffix(1);
    target.remoteFolder = std::string(remoteFolder);
    return target;
}

std::string uploadRecordPath(const std::string& outputFolder, const UploadTarget& target)
{
    std::string folder = outputFolder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + ".pictureforge-upload-" + files::hashToHex(files::hashText(targetLine(target)));
}

Result<SentFiles> readUploadRecord(const std::string& path, const UploadTarget& target,
                                   std::string* serverMark)
{
    if (serverMark)
        serverMark->clear();
    // A record of ours is never larger; a link put in its place is not ours.
    files::ReadLimits limits;
    limits.maxBytes = kMaxUploadRecordBytes;
    limits.followLinks = false;
    Result<std::vector<std::uint8_t>> bytes = files::readWholeFile(path, limits);
    if (!bytes)
        return Error{bytes.error()};
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::size_t at = 0;
    if (nextLine(text, at) != kHeader)
        return fail(Reason::UploadRecordForeign, path);
    if (nextLine(text, at) != targetLine(target))
        return fail(Reason::UploadRecordForeign, path);
    SentFiles sent;
    while (const std::optional<std::string_view> line = nextLine(text, at)) {
        if (line->starts_with(kMarkPrefix)) {
            const std::string_view mark = line->substr(kMarkPrefix.size());
            if (mark != "-" && !isServerMark(mark))
                return fail(Reason::UploadRecordDamaged, path);
            if (serverMark)
                *serverMark = mark == "-" ? std::string() : std::string(mark);
            continue;
        }
        // A name that is not a file of the gallery's folders was not written
        // by us: trusting it would let a removeStale delete it on the server,
        // wherever it points. Such a record is not ours at all.
        if (line->starts_with("- ")) {
            if (!UploadRecord::recordable(line->substr(2)))
                return fail(Reason::UploadRecordDamaged, path);
            sent.erase(std::string(line->substr(2)));
            continue;
        }
        // "+ " hash ' ' size ' ' name
        const bool shaped =
            line->size() > 2 + 16 + 1 && line->starts_with("+ ") && (*line)[2 + 16] == ' ';
        const Result<files::ContentHash> hash =
            shaped ? files::hashFromHex(line->substr(2, 16))
                   : Result<files::ContentHash>(fail(Reason::UploadRecordDamaged, path));
        if (!hash)
            return fail(Reason::UploadRecordDamaged, path);
        const std::string_view rest = line->substr(2 + 16 + 1);
        std::uint64_t size = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), size);
        if (error != std::errc() || end == rest.data() + rest.size() || *end != ' ' ||
            end + 1 == rest.data() + rest.size())
            return fail(Reason::UploadRecordDamaged, path);
        const std::string name(end + 1, rest.data() + rest.size());
        if (!UploadRecord::recordable(name))
            return fail(Reason::UploadRecordDamaged, path);
        sent[name] = files::FileFingerprint{*hash, size};
    }
    return sent;
}

UploadRecord UploadRecord::open(const std::string& path, const UploadTarget& target)
{
    UploadRecord record;
    record.m_path = path;
    record.m_target = target;
    if (Result<SentFiles> sent = readUploadRecord(path, target, &record.m_serverMark))
        record.m_sent = std::move(*sent);
    else
        record.m_serverMark.clear();
    record.rewrite();
    return record;
}

void UploadRecord::startAfresh()
{
    m_sent.clear();
    m_serverMark.clear();
    rewrite();
}

void UploadRecord::rewrite()
{
    m_file = files::AppendFile();
    std::string compact = std::string(kHeader) + '\n' + targetLine(m_target) + '\n';
    if (!m_serverMark.empty())
        compact.append(kMarkPrefix).append(m_serverMark).append("\n");
    for (const auto& [name, content] : m_sent)
        compact += sentLine(name, content);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(compact.data());
    // It names the server and the user: for the owner's eyes only, whatever
    // mode an earlier copy had.
    if (!files::writeFileAtomically(m_path, {begin, compact.size()}, 0600, true))
        return;
    m_file = files::AppendFile(m_path);
}

void UploadRecord::setServerMark(const std::string& mark)
{
    m_serverMark = isServerMark(mark) ? mark : std::string();
    append(std::string(kMarkPrefix) + (m_serverMark.empty() ? "-" : m_serverMark) + '\n');
}

bool UploadRecord::recordable(std::string_view remoteName)
{
    // The gallery's root page is the one file outside the two folders.
    if (remoteName == kRootPageName)
        return true;
    const std::size_t slash = remoteName.find('/');
    if (slash == std::string_view::npos)
        return false;
    const std::string_view folder = remoteName.substr(0, slash);
    const std::string_view name = remoteName.substr(slash + 1);
    if ((folder != "bilder" && folder != "html") || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string_view::npos)
        return false;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

void UploadRecord::markSent(const std::string& remoteName, const files::FileFingerprint& content)
{
    if (!recordable(remoteName))
        return;
    m_sent[remoteName] = content;
    append(sentLine(remoteName, content));
}

void UploadRecord::forget(const std::string& remoteName)
{
    if (m_sent.erase(remoteName) == 0)
        return;
    append("- " + remoteName + '\n');
}

void UploadRecord::append(const std::string& line)
{
    // A line the disk refused ends the recording rather than leave a gap
    // that reading would misread: the files are then sent again next time.
    (void)m_file.append(line);
}

} // namespace pf::publish
