#pragma once
// JobHost: the one port through which a gallery job (GalleryJob.h) talks to
// whoever started it: the build's questions, messages, form lock and
// progress (gallery::BuildHost), the upload's messages, status line and
// progress (publish::UploadHost), and what only the job needs: the login
// for the upload and the opening of the finished gallery. The window and the
// command line each implement it once.
//
// Calling order during one job, all on the thread that called it:
//
//   the build's calls (see gallery/BuildHost.h), up to the last page;
//   only with publishing:
//     uploadLogin()                  may ask for the password; declined:
//                                    showMessage(Problems) and no upload
//     the upload's calls (see publish/GalleryUpload.h), which send only
//     the files the build named as the gallery's
//     [showMessage(Problems)]        files that did not reach the server,
//                                    stale files the server kept, or that
//                                    the user cancelled the upload
//   showMessage(RawDataCopying)      only with the source-file copies
//   [showMessage(KeptFiles)]         files and folders in the gallery's
//                                    folders that the build did not make
//                                    (or that are read-only) and left alone;
//                                    after a publish also that those in
//                                    "bilder" and "html" were not sent
//   [showMessage(UnusableProfiles)]  pictures whose colour profile could
//                                    not be used (their colours were taken
//                                    as sRGB)
//   [showMessage(Problems)]          pictures that could not be read
//   [showMessage(Problems)]          folders or files that could not be
//                                    written; then no completion question
//   askYesNo(OpenGallery) -> openGallery(address)
//                                    the text names what was made, kept,
//                                    left out and sent, and the address;
//                                    the question is its last line
//   restoreForm()                    always after lockForm(), cancel included

#include "gallery/BuildHost.h"
#include "publish/GalleryUpload.h"

#include <string>
#include <string_view>
#include <vector>

namespace pf::job {

// Where and as whom the upload logs in. The password is held only for the
// upload and is never shown, printed or logged.
struct UploadLogin {
    std::string host; // "name" (the kind's port) or "name:port"
    std::string user;
    // The login password; for sftp with a key file, the key's passphrase.
    std::string password;
    std::string remoteFolder; // base of "html" and "bilder"; empty: the login folder
    publish::ConnectionKind kind = publish::kDefaultConnectionKind;
    bool activeMode = false; // ftp, ftps: active instead of passive data connections
    std::string keyFile{};   // sftp: the private key file; empty: the password
    // Fingerprints trusted for this server whatever the trust list says
    // (--ftp-trust); the one the server shows is stored in the list.
    std::vector<std::string> trustedFingerprints{};
    // The list of trusted servers (publish/TrustedHosts.h) and OpenSSH's
    // known_hosts; empty: none.
    std::string trustFile{};
    std::string knownHostsFile{};
    // The user declined to give a password when asked: nothing is sent.
    bool declined = false;
};

class JobHost : public gallery::BuildHost, public publish::UploadHost {
public:
    // Both ports show messages; a host implements both forms.
    using gallery::BuildHost::showMessage;
    using publish::UploadHost::showMessage;

    // Both ports ask for it while they wait: one answer serves the build's
    // workers and the upload's transfers.
    void keepAlive() override {}

    // The login, taken when the upload starts.
    virtual UploadLogin uploadLogin() = 0;

    // Opens the finished gallery's first overview page (a file:// address)
    // in the user's browser, without waiting for it.
    virtual void openGallery(const std::string& address) = 0;
};

// The exact titles and texts of the job's own questions and messages.
namespace texts {

inline constexpr std::string_view kRawDataTitle = "Rohdaten:";
inline constexpr std::string_view kRawDataText = "Die Rohdaten werden jetzt kopiert!";

// The completion question: kCompletedText, what the job did, then
// kOpenGalleryText as its last line (CompletionText.h).
inline constexpr std::string_view kOpenGalleryTitle = "Datei";
inline constexpr std::string_view kCompletedText = "Erstellung abgeschlossen!";
inline constexpr std::string_view kOpenGalleryText = "Möchten Sie sich die Galerie ansehen?";

// Before the closing question or the list of problems, when copies in "roh"
// lost their position: one copy, or "<n>" copies.
inline constexpr std::string_view kLocationRemovedText =
    "Aus einer Kopie in „roh“ wurden die Ortsangaben (GPS) entfernt.";
inline constexpr std::string_view kLocationsRemovedText =
    "Aus <n> Kopien in „roh“ wurden die Ortsangaben (GPS) entfernt.";

// Followed by the list of kept files and folders, one a line.
inline constexpr std::string_view kKeptFilesTitle = "Hinweis";
inline constexpr std::string_view kKeptFilesText =
    "Diese Dateien und Ordner stammen nicht von der Galerie oder sind schreibgeschützt; "
    "sie bleiben erhalten:";
// After the list, when the gallery was published and a kept file or folder
// lies in "bilder" or "html".
inline constexpr std::string_view kKeptFilesNotUploadedText =
    "Was davon in „bilder“ oder „html“ liegt, gehört nicht zur Galerie und wurde nicht "
    "hochgeladen.";

// Followed by the list of pictures, one a line, each with the reason.
inline constexpr std::string_view kUnusableProfilesTitle = "Hinweis";
inline constexpr std::string_view kUnusableProfilesText =
    "Die Farbprofile dieser Bilder sind unbrauchbar; ihre Farben wurden als sRGB übernommen:";

// Title gallery::texts::kErrorTitle; followed by the list of pictures.
inline constexpr std::string_view kUnreadablePicturesText =
    "Diese Bilder konnten nicht gelesen werden:";

inline constexpr std::string_view kUploadDeclinedText =
    "Ohne Kennwort wird nichts hochgeladen; die Galerie ist nur auf diesem Rechner erstellt.";

// Followed by CR and "<n> von <m> Dateien fehlen auf dem Server."
inline constexpr std::string_view kUploadIncompleteText =
    "Nicht alle Dateien konnten hochgeladen werden!";
// A further line when the upload stopped trying.
inline constexpr std::string_view kUploadConnectionLostText =
    "Die Verbindung zum Server ist zweimal nacheinander abgebrochen; die übrigen Dateien wurden "
    "nicht mehr gesendet.";

// The user cancelled the upload; followed by CR and "<n> von <m> Dateien
// fehlen auf dem Server." when files were left unsent.
inline constexpr std::string_view kUploadCancelledTitle = "Hinweis";
inline constexpr std::string_view kUploadCancelledText = "Das Hochladen wurde abgebrochen.";

// Followed by CR and "<n> von <m> Dateien, die die Galerie nicht mehr hat,
// liegen weiter auf dem Server."
inline constexpr std::string_view kStaleFilesKeptText =
    "Nicht alle veralteten Dateien konnten auf dem Server gelöscht werden!";

} // namespace texts

} // namespace pf::job
