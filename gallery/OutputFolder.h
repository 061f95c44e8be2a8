#pragma once
// Preparing the output folder of a build: finding an earlier gallery,
// refusing to empty a folder that holds the build's own source pictures,
// removing the old tree and making the new folders.

#include "files/FileStatus.h"
#include "gallery/BuildRecord.h"
#include "gallery/GallerySettings.h"
#include "gallery/PictureList.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf::gallery {

// True when outputFolder holds an entry (file or folder) named exactly
// "bilder", "html" or "roh"; "Bilder" or "HTML" do not count.
bool hasEarlierOutput(const std::string& outputFolder);

// Whether the build touches "roh": only when it makes source-file copies.
enum class RawFolder { Untouched, Replaced };

// The folders a build goes into: "html", "bilder", and "roh" when raw is
// Replaced, in this order.
std::vector<std::string_view> touchedFolders(RawFolder raw);

// The first of the touched folders that is a symbolic link (a build never
// removes or writes through one), as outputFolder + name; nullopt when none.
std::optional<std::string> linkedOutputFolder(const std::string& outputFolder, RawFolder raw);

// The first of the touched folders that holds one of the source pictures,
// a linked path resolved; nullopt when none does. In Folder mode the whole
// source folder counts, since the source-file copies take all its pictures.
std::optional<std::string> sourceFolderInsideOutput(const std::string& outputFolder,
                                                    const PictureList& pictures, RawFolder raw);

// The entries removeEarlierOutput would remove, relative to outputFolder
// ("bilder/img0.jpg"), whether or not they may be removed in the end.
std::vector<std::string> earlierOwnFiles(const std::string& outputFolder, const BuildRecord* record,
                                         RawFolder raw);

// A source picture that is the very file (same device and inode, links
// followed) of an entry of outputs (relative to outputFolder; missing ones
// and symbolic links, which are never written through, are passed over).
// A source that is no link and has one name only can be an output only by
// a path into the output's folders, which sourceFolderInsideOutput refuses
// first: with only such sources the outputs are not looked at.
struct SameFile {
    std::string source;
    std::string output; // full path
    bool operator==(const SameFile&) const = default;
};
// statusOf tells each file's status (and so its identity); the build asks
// the disk, a test may stand in identities of its own.
using StatusOf =
    std::function<std::optional<files::FileStatus>(const std::string&, files::FollowLinks)>;
std::optional<SameFile> sourceAmongOutputs(const std::vector<std::string>& sources,
                                           const std::string& outputFolder,
                                           const std::vector<std::string>& outputs,
                                           const StatusOf& statusOf = files::fileStatus);

// Removes an earlier gallery's own files from "html", "bilder" and, when
// raw is Replaced, "roh", in this order: the files the record names, or,
// without a record, the names of the gallery's own forms (isGalleryFileName;
// nothing in "roh"); with or without a record, the scratch files a killed
// build left (files::isScratchName). Everything else stays: other files,
// sub-folders, own files that are read-only (their owner may not write
// them), and recorded files whose content the record knows and that hold
// something else now (the user replaced them). A symbolic link is removed
// itself, never what it points to. A folder left empty is removed too.
// Missing folders are no error.
//
// Entries for which passOver(relative path) is true are left alone and,
// unless they are folders, not returned: a rebuild's files that it writes
// again or keeps need no status call.
//
// Returns the entries that stay in the folders it went through, as paths
// below outputFolder, sorted; a folder's path ends with "/".
using PassOver = std::function<bool(const std::string&)>;
std::vector<std::string> removeEarlierOutput(const std::string& outputFolder,
                                             const BuildRecord* record, RawFolder raw,
                                             const PassOver& passOver = {});

// Makes outputFolder with every missing parent, then its "bilder" and "html"
// folders. Returns the folders that could not be made (empty on success).
std::vector<std::string> makeOutputFolders(const std::string& outputFolder);

} // namespace pf::gallery
