#pragma once
// BuildHost: the narrow port through which a gallery build talks to whoever
// started it. The window program implements it on the window (message
// boxes, the form's lock, progress bar 35, the cancel button, the upload's
// status line and progress bar, the browser); the command line implements it
// on the terminal (answers from its options, a progress bar on stderr).
//
// Calling order during one build, all on the thread that called the build:
//
//   askYesNo(ReplaceOutput)          only when an earlier gallery is found;
//                                    No ends the build before anything changes
//   lockForm()                       once the old output is gone
//   [showMessage(Problems)]          the output folders could not be made:
//                                    restoreForm() follows and the build ends
//   beginPictures(n)
//   { cancelRequested()              before each picture is started
//     pictureDone(i) }               as pictures finish, i in list order
//   keepAlive()                      repeatedly while the build waits
//   only with publishing:
//     uploadLogin()
//     showMessage(UploadStarting), uploadBegin(),
//     [showMessage(UploadFailed)]    the server could not be reached
//     { uploadStatus(text), uploadProgress(percent)..., keepAlive()... }
//     [showMessage(UploadSummary)]   files left unchanged or deleted
//     uploadFinished()
//     [showMessage(Problems)]        files that did not reach the server
//   showMessage(RawDataCopying)      only with the source-file copies
//   [showMessage(KeptFiles)]         files and folders in the gallery's
//                                    folders that the build did not make
//                                    (or that are read-only) and left alone
//   [showMessage(UnusableProfiles)]  pictures whose colour profile could
//                                    not be used (their colours were taken
//                                    as sRGB)
//   [showMessage(Problems)]          pictures that could not be read
//   [showMessage(Problems)]          folders or files that could not be
//                                    written; then no completion question
//   askYesNo(OpenGallery) -> openGallery(address)
//   restoreForm()                    always after lockForm(), cancel included
//
// A build refused before it starts shows showMessage(Refused) and nothing
// else: the settings or the list are unusable, one of its folders is a
// symbolic link, its own source pictures lie in a folder it goes into or are
// files it would remove or overwrite, or another build holds the save folder.
//
// Texts are UTF-8 and are shown as given; a CR (0x0D) inside a text is a line
// break, and runs of blanks are part of the text.

#include <string>
#include <string_view>

namespace pf::gallery {

enum class Answer { Yes, No };

// Which question is asked, so that a host without a person in front of it
// can answer from its options instead of reading the text.
enum class Question {
    ReplaceOutput, // an earlier gallery lies in the output folder
    OpenGallery,   // the gallery is finished: open it?
};

// Which message is shown (OK only).
enum class Notice {
    UploadStarting,   // the files are about to be uploaded
    UploadFailed,     // the server could not be reached or refused the login
    RawDataCopying,   // the source files are about to be copied
    Problems,         // pictures that could not be read, files that could not be written
    Refused,          // the build did not start (the reason is the text)
    KeptFiles,        // what the build found in its folders and left alone
    UploadSummary,    // how many files were unchanged (not sent) or deleted
    UnusableProfiles, // pictures made without their damaged colour profile
};

// Where and as whom the upload logs in. The password is held only for the
// upload and is never shown, printed or logged.
struct UploadLogin {
    std::string host; // "name" (port 21) or "name:port"
    std::string user;
    std::string password;
    std::string remoteFolder; // base of "html" and "bilder"; empty: the login folder
};

// The exact titles and texts of the build's own questions and messages.
namespace texts {

inline constexpr std::string_view kReplaceOutputTitle = "Überschreiben?";
inline constexpr std::string_view kReplaceOutputText =
    "Es werden zwei neue ordner erstellt (bilder,html)\r"
    "        die existierenden werden überschrieben!\r\r"
    "                               Fortfahren?";

inline constexpr std::string_view kRawDataTitle = "Rohdaten:";
inline constexpr std::string_view kRawDataText = "Die Rohdaten werden jetzt kopiert!";

inline constexpr std::string_view kOpenGalleryTitle = "Datei";
inline constexpr std::string_view kOpenGalleryText =
    "Erstellung abgeschlossen!\rMöchten Sie sich die Galerie ansehen?";

inline constexpr std::string_view kErrorTitle = "Fehler";

// Followed by the list of kept files and folders, one a line.
inline constexpr std::string_view kKeptFilesTitle = "Hinweis";
inline constexpr std::string_view kKeptFilesText =
    "Diese Dateien und Ordner stammen nicht von der Galerie oder sind schreibgeschützt; "
    "sie bleiben erhalten:";

// Followed by the list of pictures, one a line, each with the reason.
inline constexpr std::string_view kUnusableProfilesTitle = "Hinweis";
inline constexpr std::string_view kUnusableProfilesText =
    "Die Farbprofile dieser Bilder sind unbrauchbar; ihre Farben wurden als sRGB übernommen:";

// The build's own reports of what went wrong (title kErrorTitle). A list
// follows each first line, one entry a line, separated by CR.
inline constexpr std::string_view kNoPicturesText = "Sie haben keine Bilder geladen!";
inline constexpr std::string_view kUnusableSettingsText = "Die Einstellungen sind ungültig:";
inline constexpr std::string_view kSourceInsideOutputText =
    "Dieser Ordner enthält Bilder der Galerie und würde beim Erstellen geleert:";
// Followed by CR, the path of the source picture, CR and the output file.
inline constexpr std::string_view kSourceIsOutputText =
    "Dieses Bild der Galerie ist zugleich eine Datei, die beim Erstellen gelöscht oder "
    "überschrieben würde:";
// Followed by CR, the folder, CR and kLinkedFolderAdvice.
inline constexpr std::string_view kLinkedFolderText =
    "Dieser Ordner der Galerie ist eine symbolische Verknüpfung; durch sie wird nichts gelöscht "
    "oder geschrieben:";
inline constexpr std::string_view kLinkedFolderAdvice =
    "Bitte ersetzen Sie die Verknüpfung durch einen Ordner oder wählen Sie einen anderen "
    "Speicherort.";
inline constexpr std::string_view kSourceInsideOutputAdvice =
    "Bitte wählen Sie einen anderen Speicherort.";
inline constexpr std::string_view kUnreadablePicturesText =
    "Diese Bilder konnten nicht gelesen werden:";
inline constexpr std::string_view kUnwrittenText =
    "Diese Ordner oder Dateien konnten nicht geschrieben werden:";
// Followed by CR and "<n> von <m> Dateien fehlen auf dem Server."
inline constexpr std::string_view kUploadIncompleteText =
    "Nicht alle Dateien konnten hochgeladen werden!";
// A further line when the upload stopped trying.
inline constexpr std::string_view kUploadConnectionLostText =
    "Die Verbindung zum Server ist zweimal nacheinander abgebrochen; die übrigen Dateien wurden "
    "nicht mehr gesendet.";

} // namespace texts

class BuildHost {
public:
    virtual ~BuildHost() = default;

    // A Yes/No question; the build waits for the answer.
    virtual Answer askYesNo(Question question, std::string_view title, std::string_view text) = 0;

    // A message with an OK button; the build waits until it is closed.
    virtual void showMessage(Notice notice, std::string_view title, std::string_view text) = 0;

    // The form is locked while the build works (only the cancel button
    // acts) and restored when it ends, whichever way it ends.
    virtual void lockForm() = 0;
    virtual void restoreForm() = 0;

    // Progress over the pictures: beginPictures once with their number, then
    // pictureDone for each finished picture, in list order (0-based).
    virtual void beginPictures(int pictureCount) = 0;
    virtual void pictureDone(int picture) = 0;

    // Asked before each picture is started; true stops the build there (no
    // pages, no upload, no completion question). A window host takes its
    // pending events here and answers true after a click on "Abbrechen".
    virtual bool cancelRequested() = 0;

    // Called every few tens of milliseconds while the build waits (for its
    // worker threads, for a transfer), so a window can stay painted. Only
    // the cancel button may act; other events are dropped.
    virtual void keepAlive() {}

    // The upload step: the login taken when the step starts; uploadBegin
    // right after the first message (show the upload's progress bar); the
    // status line ("Upload :" followed by the file name); the progress of
    // the file in transfer (1..100); and the end of the step (hide both).
    virtual UploadLogin uploadLogin() = 0;
    virtual void uploadBegin() {}
    virtual void uploadStatus(std::string_view text) = 0;
    virtual void uploadProgress(int percent) = 0;
    virtual void uploadFinished() = 0;

    // Opens the finished gallery's first overview page (a file:// address)
    // in the user's browser, without waiting for it.
    virtual void openGallery(const std::string& address) = 0;
};

} // namespace pf::gallery
