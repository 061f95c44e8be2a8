#pragma once
// The steps by which files/ puts a replaced file on disk, for a test to
// watch. A replacement is durable only in this order:
//
//   Write        the new bytes into the temporary file beside the target
//   FlushFile    fsync the temporary file: its bytes are on disk
//   Rename       the temporary file over the target
//   FlushFolder  fsync the folder: the new name is on disk
//
// Without the first flush a crash can leave the target empty after the
// rename; without the second the old content can come back.
//
// Nobody watches by default; the only cost then is one pointer read a step.

#include <string>

namespace pf::files {

// Open: a file was opened for reading (InputFile, or copied), which lets a test see
// what a quick check spared from being read.
enum class DiskStep { Write, FlushFile, Rename, FlushFolder, Open };

class DiskStepObserver {
public:
    virtual ~DiskStepObserver() = default;
    // Called after the step succeeded, on the thread that took it. path is
    // the file written, flushed or opened, the rename's target, or the folder.
    virtual void onDiskStep(DiskStep step, const std::string& path) = 0;
};

// Makes observer (nullptr: none) watch every step on every thread from now
// on, and returns the one watching before. The observer must outlive its
// watch.
DiskStepObserver* watchDiskSteps(DiskStepObserver* observer);

// For files/ itself: tells the observer, if any, that a step was taken.
void noteDiskStep(DiskStep step, const std::string& path);

} // namespace pf::files
