#pragma once
// UploadRecord: what earlier publishes sent to one target, so that a publish
// sends only what changed. One record per target (server, port, user and
// remote folder), kept in the gallery's save folder beside the build's own
// record and never sent: a save folder is one gallery, and the record must
// follow the files it describes, not the user's home.
//
// The file is line-based and versioned:
//
//   pictureforge-upload 2
//   target <host> <port> <user> <remote folder>      (each part %-encoded)
//   mark <32 hex digits> | mark -
//   + <16 hex digits of the content hash> <bytes> <remote name>
//   - <remote name>
//
// A "mark" line names the mark this record's publishes put on the server
// (ServerMark.h; "-" when none could be put there): the record tells the
// truth about the server only while the server still shows that mark. A "+"
// line says the file arrived complete with that content; a "-" line takes a
// name back (its transfer is about to start, or it was deleted on the
// server). Lines are appended one by one as files arrive, so a publish that
// breaks off has recorded exactly what arrived. Opening the record rewrites
// it compactly (atomically), which also drops a line torn by a crash.
//
// A record that is missing, unreadable, larger than kMaxUploadRecordBytes, of
// another version or of another target, or that names anything but a file
// directly in "bilder" or "html", counts as empty: everything is sent again
// and nothing is deleted on the server. The file is readable by its owner
// only (it names the server and the user).

#include "common/Result.h"
#include "files/AppendFile.h"
#include "files/ContentHash.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace pf::publish {

// The gallery's root page, the one file it has beside "bilder" and "html".
inline constexpr std::string_view kRootPageName = "index.html";

// Where a publish goes. The host is in lower case without brackets; the
// remote folder has no trailing "/" ("" for the login folder).
struct UploadTarget {
    std::string host;
    int port = 0;
    std::string user;
    std::string remoteFolder;
};

// The target of a host text ("name", "name:port", see parseFtpHost), user and
// remote folder; empty when the host text names no usable server.
std::optional<UploadTarget> uploadTargetOf(std::string_view hostText, int defaultPort,
                                           std::string_view user, std::string_view remoteFolder);

// The record's file for target inside the save folder outputFolder (which
// ends with "/").
std::string uploadRecordPath(const std::string& outputFolder, const UploadTarget& target);

// A record of a hundred thousand pictures with their pages takes a few
// megabytes; a larger file is not one of ours and is not read.
inline constexpr std::size_t kMaxUploadRecordBytes = std::size_t{64} << 20;

// Remote name ("bilder/img0.jpg") -> the content it was sent with.
using SentFiles = std::map<std::string, files::FileFingerprint>;

// The record of one target, open for appending while a publish runs.
class UploadRecord {
public:
    // Reads the record at path (see above for what counts as empty) and
    // rewrites it compactly. When it cannot be written, the publish goes on
    // without one: sent() then lists what was read, and nothing is kept.
    static UploadRecord open(const std::string& path, const UploadTarget& target);
    UploadRecord(UploadRecord&& other) noexcept = default;
    UploadRecord& operator=(UploadRecord&&) = delete;
    UploadRecord(const UploadRecord&) = delete;
    UploadRecord& operator=(const UploadRecord&) = delete;

    const SentFiles& sent() const { return m_sent; }
    // The mark the server showed after this record's last publish that
    // changed it; empty when unknown.
    const std::string& serverMark() const { return m_serverMark; }
    // False when the record could not be written (see open).
    bool writable() const { return m_file.isOpen(); }

    // remoteName arrived complete with this content.
    void markSent(const std::string& remoteName, const files::FileFingerprint& content);
    // remoteName is no longer known to be on the server as recorded.
    void forget(const std::string& remoteName);
    // The server now shows mark (empty: no mark of ours is known to be there).
    void setServerMark(const std::string& mark);
    // Nothing of the record holds for the server any more: it becomes empty
    // (rewritten so).
    void startAfresh();

    // Whether a remote name can be recorded and trusted: one plain file name
    // directly in "bilder" or "html" ("bilder/img0.jpg"), without "/", "..",
    // a line break or another control character. Other files are simply
    // always sent.
    static bool recordable(std::string_view remoteName);

private:
    UploadRecord() = default;
    void append(const std::string& line);
    // Writes the record compactly and opens it for appending.
    void rewrite();

    std::string m_path;
    UploadTarget m_target;
    SentFiles m_sent;
    std::string m_serverMark;
    files::AppendFile m_file;
};

// Reads the record at path for target; fails when it is missing, unreadable,
// of another version or of another target, or damaged. serverMark, when
// given, receives the record's last mark (empty when none).
Result<SentFiles> readUploadRecord(const std::string& path, const UploadTarget& target,
                                   std::string* serverMark = nullptr);

} // namespace pf::publish
