#pragma once
// BuildRecord: what a build wrote into its save folder, kept beside the
// gallery in one small text file (kBuildRecordName) so that the next build
// removes only its own files, never the user's. It is written atomically,
// lies outside "bilder" and "html" and is therefore never uploaded.
//
// The file is made of lines; each line is a kind word and fields separated
// by one blank. Every field is escaped so that it holds no blank, control
// character or "%": such bytes are written as "%" and two upper-case hex
// digits, so any file name survives.
//
//   pictureforge-record 1                 first line: the format and its version
//   file bilder/img0.jpg                  a file the build wrote, relative to
//   file roh/Urlaub%20am%20See.jpg        the save folder: "bilder", "html" or
//                                         "roh", "/", a plain name
//   picture 0 source=/a/b.jpg size=123    per picture (list index): key=value
//                                         fields, the value escaped
//   content roh/a.jpg 0123456789abcdef-5  what a listed file held when the
//                                         build wrote it: hash and bytes
//                                         (files::fingerprintToText)
//   copied roh/a.jpg source-stamp=S copy-stamp=C location=removed
//                                         for a copy with a content line: the
//                                         stamps of its source when copied
//                                         and of the copy once written
//                                         (files::fileStampToText), and
//                                         whether it kept the position
//   gallery pages=modern order=date       choices of the whole gallery that
//                                         a rebuild follows: key=value fields
//   file index.html                       the root page: the one file outside
//                                         the three folders
//
// Content lines name the files a user may take for their own and replace
// (the copies in "roh"): a recorded file whose content changed since is no
// longer the build's. The stamps of a copied line let a later build keep a
// copy whose source and copy both show them, without reading either. A record of an older program
// has none, and its files are trusted by name as that program trusted them; an older program reads
// a newer record and skips the content lines as a kind it does not know.
//
// A reader skips lines of a kind it does not know, so a new kind of line
// that older readers may safely ignore needs no new version. A record of a
// newer version, or one that is damaged (a file entry outside the three
// folders, a malformed line), counts as foreign: it is not trusted at all.

#include "common/Result.h"
#include "files/ContentHash.h"
#include "files/FileStatus.h"
#include "gallery/NameList.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pf::gallery {

inline constexpr std::string_view kBuildRecordName = ".pictureforge-record";
inline constexpr int kBuildRecordVersion = 1;

// What the record holds about one picture of the list: key=value fields.
// Keys are words of lower-case letters, digits and "-"; values are any
// bytes. The fields are kept as the record writes them (blank-separated
// "key=value" words, the value escaped), one string a picture: a record of
// a hundred thousand pictures is held several times over during a build.
struct PictureRecord {
    int index = 0; // the picture's row in the list, 0-based

    bool operator==(const PictureRecord&) const = default;

    // The value of key; nullopt when the line has none.
    std::optional<std::string> field(std::string_view key) const;
    // Sets key to value, replacing an earlier value of that key.
    void setField(std::string_view key, std::string_view value);
    // The fields as written: "key=value" words separated by one blank.
    const std::string& fieldsText() const { return m_text; }
    // Fields from their written form; nullopt for a malformed word.
    static std::optional<PictureRecord> fromFieldsText(std::string_view text);

private:
    std::string m_text;
};

// A copy's stamps: its source's when it was copied (settled, see
// files::settledStamp) and its own once written.
struct CopyStamps {
    files::FileStamp source;
    files::FileStamp copy;
    bool locationKept = false; // made with the source's position, or without
    bool operator==(const CopyStamps&) const = default;
};

class BuildRecord {
public:
    std::vector<PictureRecord> pictures;
    // The "gallery" line; its index is unused. Absent in a record of an
    // older program, whose galleries had the classic design.
    std::optional<PictureRecord> gallery;

    // Files the build wrote, relative to the save folder ("bilder/img0.jpg"),
    // each at most once, in the order added.
    const NameList& files() const { return m_files; }
    // Adds a file unless it is listed already. Both take constant time on
    // average: a record may name hundreds of thousands of files.
    void addFile(std::string_view relativePath) { m_files.add(relativePath); }
    bool hasFile(std::string_view relativePath) const { return m_files.contains(relativePath); }
    // Drops the files for which drop returns true; the others keep their order.
    void removeFiles(const std::function<bool(std::string_view)>& drop);

    // What a listed file held when the build wrote it; nullptr when that is
    // not recorded (a file whose name alone is trusted).
    const files::FileFingerprint* fileContent(std::string_view relativePath) const;
    // Records it for a listed file; ignored for a file the record does not list.
    void setFileContent(std::string_view relativePath, const files::FileFingerprint& content);
    // Forgets it, and the file's copy stamps: its name alone is trusted again.
    void clearFileContent(std::string_view relativePath);

    // A copy's stamps; nullptr when not recorded. Set only for a file whose
    // content is recorded (ignored otherwise).
    const CopyStamps* copyStamps(std::string_view relativePath) const;
    void setCopyStamps(std::string_view relativePath, const CopyStamps& stamps);

    // The files for which keep returns true, with what is known of them,
    // without the picture and gallery lines: all that removing and keeping
    // files asks of a record.
    BuildRecord filesOnly(const std::function<bool(std::string_view)>& keep) const;

    // Whether both would be written as the same text.
    bool operator==(const BuildRecord& other) const;

private:
    // Hashes std::string and std::string_view alike, so that a view is
    // looked up without a copy.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const
        {
            return std::hash<std::string_view>{}(name);
        }
    };
    NameList m_files;
    std::unordered_map<std::string, files::FileFingerprint, NameHash, std::equal_to<>> m_contents;
    std::unordered_map<std::string, CopyStamps, NameHash, std::equal_to<>> m_copyStamps;
};

// True for "bilder/<name>", "html/<name>" and "roh/<name>" where name is a
// plain file name (not empty, no "/", not "." or ".."), and for the root
// page "index.html": the only paths a record may name.
bool isRecordablePath(std::string_view relativePath);

// The record's text, and back. parseBuildRecord fails for text that is not
// a record, of a newer version, or damaged.
std::string formatBuildRecord(const BuildRecord& record);
Result<BuildRecord> parseBuildRecord(std::string_view text);

// outputFolder + kBuildRecordName.
std::string buildRecordPath(std::string_view outputFolder);

// The record in outputFolder; nullopt when there is none, or it is foreign,
// unreadable, or not a regular file (a link is not followed).
std::optional<BuildRecord> readBuildRecord(std::string_view outputFolder);

// Replaces the record in outputFolder atomically (mode 0644).
Status writeBuildRecord(std::string_view outputFolder, const BuildRecord& record);

} // namespace pf::gallery
