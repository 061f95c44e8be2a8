#pragma once
// uploadGallery: publishes a built gallery by FTP. It makes the folders
// "html" and "bilder" in one remote base folder and sends the gallery's files
// of the local "bilder" folder, then of "html", in listing order, into them
// under their own names ("bilder/" + name, "html/" + name), while the host
// shows which file is on its way and how far it has got. The gallery's files
// are those the build named (UploadOptions::files): whatever else lies in
// those folders (the user's notes, hidden files, backups) stays at home, and
// the folder "roh" is never sent.
//
// Only what changed is sent: the upload record of the target (see
// UploadRecord.h) says which files earlier publishes sent with which content,
// and a file whose content is as recorded stays as it is on the server. The
// record is believed only while the server shows the mark of its last
// publish and the gallery's folders were there (ServerMark.h): another
// gallery published to the same place, a copy of the save folder that
// published, or an emptied folder on the server all make the publish send
// every file, as a missing record, another target or fullUpload do. Files
// the gallery no longer has stay on the server unless removeStale is set;
// then those the record says we sent are deleted, and no other file (none
// when the record is not believed).
//
// The transport (FtpClient.h) is the one the connection settings name: ftps
// by default, sftp, or plain ftp. Every file travels under a temporary name
// and is renamed into place once it arrived complete, pictures ("bilder")
// before pages ("html"), so a visitor never sees a half-written page nor a
// page whose pictures are not there yet.
//
// Only what the build wrote is sent, as it wrote it: a file is opened
// without following a link at its place, and sent only when it is a regular
// file in a real "bilder" or "html" folder, the build did not report it as
// unwritten, and, where the build knows its content, it still holds that
// content. Anything else is named in the report and left at home (a link
// in a gallery folder could point at any private file of the user's).
//
// The order of what the host sees:
//   showMessage("Meldung:", "Die Dateien werden jetzt Hochgeladen!")  waits for OK
//   showUploadProgress()
//   [askTrust(question)]        the server's certificate or host key is not
//                               trusted yet, or changed: Yes stores its
//                               fingerprint for that server and connects again
//   [askSendUnencrypted(server)] ftps, and the server offers no TLS: Yes
//                               connects again without, this time only
//   -- when the user name, password or base folder holds CR, LF or NUL
//      (nothing is sent, no connection made), when the first folder creation
//      cannot connect, is not trusted or cannot log in, or when the chosen
//      base folder cannot be made or entered:
//      showMessage("Fehler", "Die Dateien können nicht hochgeladen werden!",
//      CR and the reason in German: no such server, connection refused, TLS
//      required, certificate or host key unknown or changed, login refused,
//      folder refused, ...)
//      hideUploadControls(), and the upload ends --
//   (the mark is read; before the first file is sent or deleted a new mark
//    is stored; keepAlive only)
//   per file sent: setStatusText("Upload :" + file name), then setProgress
//             and keepAlive for every pass of the file (see FtpClient.h);
//             an unchanged file shows nothing
//   [showSummary("Meldung:", how many files were unchanged, deleted or
//             could not be deleted)]  when there is any such file
//   hideUploadControls()
//   -- the user cancels (transferCancelled): the call on its way ends at
//      once, no further file is sent or deleted, no summary is shown, and
//      the report says cancelled; a cancel before the login shows no error
//      either --
// Every call of one upload goes over one FtpSession. A file that cannot be
// stored is not reported to the user; the next file follows. When two calls in a row lose the
// connection (it cannot be made, times out, drops, or the peer speaks no FTP) the remaining files
// are not tried: they count as failed and connectionLost is set. The report says how it went for
// callers that want to know.

#include "common/Result.h"
#include "files/KnownContent.h"
#include "publish/ConnectionSettings.h"
#include "publish/FtpClient.h"
#include "publish/TransferFailure.h"

#include <string>
#include <string_view>
#include <vector>

namespace pf::publish {

// What askTrust shows.
struct TrustQuestion {
    ConnectionKind kind = kDefaultConnectionKind;
    std::string server;           // "host:port"
    std::string fingerprint;      // what the server shows ("SHA256:...")
    std::string knownFingerprint; // what was trusted or known before; "" for none
    std::string problem;          // ftps: why the certificate does not verify
};

// The window's texts for the two questions, in German.
inline constexpr std::string_view kTrustTitle = "Unbekannter Server";
inline constexpr std::string_view kChangedTrustTitle = "Warnung: Server geändert";
std::string trustQuestionText(const TrustQuestion& question);
inline constexpr std::string_view kUnencryptedTitle = "Ohne Verschlüsselung?";
std::string unencryptedQuestionText(std::string_view server);

// A changed certificate or key is trusted only once the user has typed the
// first kConfirmedCharacters of the new fingerprint (after "SHA256:"): the
// question for them, and whether typed gives them.
inline constexpr std::size_t kConfirmedCharacters = 8;
inline constexpr std::string_view kConfirmChangeTitle = "Neuen Fingerabdruck bestätigen";
std::string confirmChangeText(const TrustQuestion& question);
bool confirmsFingerprint(std::string_view typed, std::string_view fingerprint);
inline constexpr std::string_view kConfirmationMismatchText =
    "Die eingegebenen Zeichen stimmen nicht mit dem neuen Fingerabdruck überein. Dem Server wird "
    "nicht vertraut; es wird nichts gesendet.";

// The narrow port through which the upload reaches the user. The window
// implements it on its controls (progress bar 79, status text 80, its message
// boxes and its event pump); the command line on the terminal.
class UploadHost : public TransferProgress {
public:
    // A modal message with an OK button; returns when the user confirmed.
    virtual void showMessage(std::string_view caption, std::string_view text) = 0;
    // Shows the progress bar; called once, after the first message.
    virtual void showUploadProgress() = 0;
    // The status line: "Upload :" followed directly by the file name. It is
    // not reset afterwards.
    virtual void setStatusText(std::string_view text) = 0;
    // Hides the progress bar and the status line at the end of the upload.
    virtual void hideUploadControls() = 0;
    // A closing message with an OK button (see the order above).
    virtual void showSummary(std::string_view caption, std::string_view text)
    {
        showMessage(caption, text);
    }
    // The server showed a certificate or host key that is not trusted yet
    // (question.knownFingerprint empty) or another than the trusted one:
    // true trusts question.fingerprint for that server from now on. The
    // default answers No, and so must any host where the user does not
    // deliberately choose yes.
    virtual bool askTrust(const TrustQuestion& question);
    // ftps, and the server offers no TLS: true sends password and files
    // unencrypted, to this server and this time only. The default answers
    // No.
    virtual bool askSendUnencrypted(std::string_view server);
};

struct UploadOptions {
    // The remote folder that receives "html" and "bilder" and their files;
    // empty for the login folder. It is made level by level when missing
    // ("web", "web/galerie", "web/galerie/2026"); one that can be neither made
    // nor entered ends the upload before anything is sent.
    std::string remoteFolder;
    // Server port when the host text names none ("name:port" names one); 0
    // for the kind's own (21, or 22 for sftp).
    int port = kKindsDefaultPort;
    std::chrono::seconds timeLimit = kDefaultFtpTimeLimit;
    // Send every file, whatever the record says.
    bool fullUpload = false;
    // Delete on the server the files the record says we sent and the gallery
    // no longer has.
    bool removeStale = false;
    // Where the fingerprints the user trusted are kept (TrustedHosts.h); ""
    // keeps none beyond this upload.
    std::string trustFile;
    // Fingerprints trusted for this upload's server whatever the list says
    // (--ftp-trust); one the server shows is stored in the list.
    std::vector<std::string> trustedFingerprints;
    // sftp: OpenSSH's known_hosts file ("" for none).
    std::string knownHostsFile;
    // ftps: certificate authorities instead of the system's store (tests).
    std::string certificateAuthorities;
    // The gallery's files as the build's record names them, relative to the
    // save folder ("bilder/img0.jpg", "html/vorsch0.html", "roh/a.jpg"). Only
    // those in "bilder" and "html" are sent; anything else in those folders
    // is not the gallery's, so it is neither sent nor kept on the server by
    // removeStale.
    std::vector<std::string> files;
    // What some of those files hold, vouched for by their stamps (by the
    // same names): such a file is not read to learn whether it changed, and
    // one that holds anything else is not sent.
    files::KnownContents knownContents;
    // Those of files the build could not write (by the same names): what
    // lies at their place is not the gallery's, so it is not sent.
    std::vector<std::string> unwrittenFiles;
};

struct UploadReport {
    bool connected = false;      // the first folder creation reached the server and logged in
    int filesSent = 0;           // files stored completely (result 1)
    int filesFailed = 0;         // files that gave any other result
    int filesUnchanged = 0;      // files not sent: their content is on the server as recorded
    int filesRemoved = 0;        // stale files deleted on the server (removeStale)
    int filesNotRemoved = 0;     // stale files the server did not delete
    bool connectionLost = false; // the connection was lost twice in a row: the rest was not tried
    // Gallery files not sent because what lies at their place is not what
    // the build wrote: a link or other non-regular file, a file the build
    // could not write, or content other than the build's. One German reason
    // a file, naming it.
    std::vector<std::string> leftOut;
    // The user cancelled (TransferProgress::transferCancelled): the file on
    // its way was not put in place, and the rest was not tried (they count
    // as failed); no stale file was deleted after it.
    bool cancelled = false;
    // Why the upload could not start, or why the first file that failed
    // did (cause None when nothing failed).
    TransferFailure failure;
};

// Refuses a user name, password or remote folder that holds CR, LF or NUL:
// on an FTP command line it would end the command and start another.
Status checkUploadTexts(const ConnectionSettings& connection, std::string_view remoteFolder);

// The closing message's text; empty when all three numbers are 0.
std::string uploadSummaryText(const UploadReport& report);

// outputFolder: the gallery's folder, ending with "/" (one is added when
// missing); its "bilder/" and "html/" are sent, and the upload records live
// in it.
UploadReport uploadGallery(const ConnectionSettings& connection, const std::string& outputFolder,
                           UploadHost& host, const UploadOptions& options = {});

} // namespace pf::publish
