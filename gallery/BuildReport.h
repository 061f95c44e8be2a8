#pragma once
// BuildReport: what a gallery build did, for whoever started it to act on
// (an upload, the source-file copies) and to tell the user. The build itself
// shows only its refusals, its question and the failure to make its folders;
// everything else it found is listed here.

#include "files/FolderLock.h"
#include "files/KnownContent.h"
#include "gallery/BuildHost.h"

#include <optional>
#include <string>
#include <vector>

namespace pf::gallery {

enum class BuildOutcome {
    Built,     // the gallery is there; the lists below may still name problems
    Cancelled, // stopped before a picture; no pages were written
    Refused,   // did not start; the host was told why
    Declined,  // the answer No to "Überschreiben?"
    Failed,    // the output folders could not be made, or the build ran out
               // of memory (the host was told)
};

// The save folder and the form as a finished build leaves them: the folder
// stays locked against other builds and the form stays locked until the
// hold is dropped, so what follows the build (an upload, the source-file
// copies, the closing notices) still works on the gallery as built and the
// form comes back after the last of it. Move-only.
class BuildHold {
public:
    BuildHold() = default;
    BuildHold(BuildHold&& other) noexcept;
    BuildHold& operator=(BuildHold&& other) noexcept;
    BuildHold(const BuildHold&) = delete;
    BuildHold& operator=(const BuildHold&) = delete;
    ~BuildHold();

    void holdFolder(files::FolderLock lock) { m_folder.emplace(std::move(lock)); }
    // Locks the form now (host.lockForm) and restores it when released.
    void lockForm(BuildHost& host);
    // Restores the form (host.restoreForm), then unlocks the save folder.
    void release();

private:
    std::optional<files::FolderLock> m_folder;
    BuildHost* m_form = nullptr;
};

struct BuildReport {
    BuildOutcome outcome = BuildOutcome::Failed;
    int picturesMade = 0;   // view pictures and thumbnails written anew
    int picturesReused = 0; // kept from the earlier build (incremental builds)
    // "<source>: <reason>" for each picture that could not be read, and the
    // sources alone (full paths), in list order.
    std::vector<std::string> unreadable;
    std::vector<std::string> leftOut;
    // Folders and files that could not be written, some with the reason.
    std::vector<std::string> unwritten;
    // What the build found in its folders and left alone (not its own, or
    // read-only): full paths.
    std::vector<std::string> keptFiles;
    // The files of the gallery this build made or kept, as its record names
    // them: relative to the save folder ("bilder/img0.jpg", "html/vorsch0.html",
    // "roh/a.jpg", "index.html"). What publishing may send is among these;
    // nothing else in the gallery's folders is the gallery's.
    std::vector<std::string> galleryFiles;
    // Of those, the view pictures and thumbnails (and their 2x twins) whose
    // content the build knows with the stamp that vouches for it, by the
    // same names: what follows the build need not read them to learn
    // whether they changed.
    files::KnownContents knownContents;
    // "<source>: <reason>" for each picture made with its colours taken as
    // sRGB because its profile could not be used.
    std::vector<std::string> unusableProfiles;
    // How many copies in "roh" lost the GPS position their source holds
    // (counted by whoever makes the copies after the build).
    int locationsRemoved = 0;
    // The save folder and the form, until dropped (see BuildHold).
    BuildHold hold;
};

} // namespace pf::gallery
