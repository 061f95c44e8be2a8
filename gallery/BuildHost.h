#pragma once
// BuildHost: the narrow port through which a gallery build talks to whoever
// started it. The window program implements it on the window (message
// boxes, the form's lock, progress bar 35, the cancel button); the command
// line implements it on the terminal (answers from its options, a progress
// bar on stderr). The build knows nothing of what follows it (an upload, the
// source-file copies, the closing notices): see job/GalleryJob.h.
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
//     pictureDone(i) }               as pictures finish, i counting 0, 1, ...
//   keepAlive()                      repeatedly while the build waits
//   restoreForm()                    when the build's report is dropped (see
//                                    BuildReport.h); at once when cancelled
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
// can answer from its options instead of reading the text. The build asks
// the first; the gallery job (job/GalleryJob.h), which extends this port,
// the second.
enum class Question {
    ReplaceOutput, // an earlier gallery lies in the output folder
    OpenGallery,   // the gallery is finished: open it?
};

// Which message is shown (OK only); the build's own and the gallery job's.
enum class Notice {
    RawDataCopying,   // the source files are about to be copied
    Problems,         // pictures that could not be read, files that could not be written
    Refused,          // the build did not start (the reason is the text)
    KeptFiles,        // what the build found in its folders and left alone
    UnusableProfiles, // pictures made without their damaged colour profile
};

// The exact titles and texts of the build's own question and messages.
namespace texts {

inline constexpr std::string_view kReplaceOutputTitle = "Überschreiben?";
// Only the earlier gallery's own files are replaced; the user's other files
// in those folders stay, and the question says so.
inline constexpr std::string_view kReplaceOutputText =
    "Hier liegt schon eine Galerie. Ihre Dateien in „bilder“ und „html“ werden ersetzt;\r"
    "andere Dateien in diesen Ordnern bleiben erhalten.\r\r"
    "Fortfahren?";

inline constexpr std::string_view kErrorTitle = "Fehler";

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
// Followed directly by the reason: the build ran out of memory for its own
// lists, or met a fault of its own.
inline constexpr std::string_view kBuildFailedText = "Die Galerie konnte nicht erstellt werden: ";
// Also the first line of the gallery job's closing list of what could not
// be written.
inline constexpr std::string_view kUnwrittenText =
    "Diese Ordner oder Dateien konnten nicht geschrieben werden:";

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
    // pictureDone for each finished picture, counting 0, 1, ... (the pictures
    // are made largest first, not in list order).
    virtual void beginPictures(int pictureCount) = 0;
    virtual void pictureDone(int picture) = 0;

    // Asked before each picture is started; true stops the build there (no
    // pages, and nothing follows the build). A window host takes its
    // pending events here and answers true after a click on "Abbrechen".
    virtual bool cancelRequested() = 0;

    // Called every few tens of milliseconds while the build waits (for its
    // worker threads), so a window can stay painted. Only
    // the cancel button may act; other events are dropped.
    virtual void keepAlive() {}
};

} // namespace pf::gallery
