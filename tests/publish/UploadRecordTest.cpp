/*
 * Checks the upload record, a per-target text file listing what has been sent to a server. Reading
 * it gives SentFiles, and any version, target, line or name the reader cannot trust makes the
 * whole record count as missing. An opened UploadRecord keeps marks, removals and the server mark
 * on disk between openings, and startAfresh clears them there too. uploadRecordPath gives each
 * normalized UploadTarget its own file, and the file is kept owner-only and below a size limit.
 */
#include "publish/UploadRecord.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace pf::publish {
namespace {

using files::testing::TempFolder;

// Matches the target line that recordOf writes, so every record built by recordOf belongs to it.
const UploadTarget kTarget{"ftp.example.org", 21, "anna", "www"};
// The hash is read as hexadecimal: this text gives 255 in the expected entries, and
// 0000000000000001 gives 1.
const std::string kHash = "00000000000000ff";

// Puts the version 2 header and the target line of kTarget before the given lines.
std::string recordOf(const std::string& lines)
{
    return "pictureforge-upload 2\ntarget ftp.example.org 21 anna www\n" + lines;
}

TEST(UploadRecord, ReadsWhatArrivedAndRefusesWhatItCannotTrust)
{
    // In the first case img0.jpg is sent with hash 255 and size 3, then vorsch0.html, then
    // img0.jpg again with hash 1 and size 4, which replaces the first entry; the - line removes
    // vorsch0.html, leaving img0.jpg at {1, 4}. A torn last line is dropped, but a bad line
    // elsewhere fails the record. Accepted names are a file directly in bilder/ or html/, or
    // index.html.
    struct Case {
        const char* reason;
        std::string content;
        std::optional<SentFiles> expected; // nullopt: the record counts as missing
    } const cases[] = {
        {"sent lines, a later one wins, a taken back name is gone",
         recordOf("+ " + kHash + " 3 bilder/img0.jpg\n+ " + kHash + " 5 html/vorsch0.html\n" +
                  "+ 0000000000000001 4 bilder/img0.jpg\n- html/vorsch0.html\n"),
         SentFiles{{"bilder/img0.jpg", {1, 4}}}},
        {"a name with blanks stays whole", recordOf("+ " + kHash + " 3 html/a b.html\n"),
         SentFiles{{"html/a b.html", {255, 3}}}},
        {"a line torn by a crash at the end is dropped",
         recordOf("+ " + kHash + " 3 bilder/img0.jpg\n+ " + kHash + " 3 bil"),
         SentFiles{{"bilder/img0.jpg", {255, 3}}}},
        {"an earlier version", "pictureforge-upload 1\ntarget ftp.example.org 21 anna www\n",
         std::nullopt},
        {"another target", "pictureforge-upload 2\ntarget ftp.example.org 21 bert www\n",
         std::nullopt},
        {"a damaged line in the middle", recordOf("+ 00ff 3 bilder/img0.jpg\n"), std::nullopt},
        {"a size that is no number", recordOf("+ " + kHash + " x3 bilder/img0.jpg\n"),
         std::nullopt},
        {"no name", recordOf("+ " + kHash + " 3\n"), std::nullopt},
        // Only plain files directly in the two folders are ever sent: any
        // other name was put there by someone else, and a removeStale that
        // trusted it would delete that file on the server.
        {"a name that climbs out of the folder",
         recordOf("+ " + kHash + " 3 bilder/img0.jpg\n+ " + kHash + " 3 ../other/important.txt\n"),
         std::nullopt},
        {"a name from the server's top", recordOf("+ " + kHash + " 3 /top.txt\n"), std::nullopt},
        {"a name that climbs out from inside a folder",
         recordOf("+ " + kHash + " 3 bilder/../../top.txt\n"), std::nullopt},
        {"a name that is the folder's parent", recordOf("+ " + kHash + " 3 html/..\n"),
         std::nullopt},
        {"a name in a folder below", recordOf("+ " + kHash + " 3 bilder/sub/a.jpg\n"),
         std::nullopt},
        {"a folder without a file name", recordOf("+ " + kHash + " 3 bilder/\n"), std::nullopt},
        {"a folder that is never sent", recordOf("+ " + kHash + " 3 roh/a.jpg\n"), std::nullopt},
        {"a bare file name", recordOf("+ " + kHash + " 3 vorsch0.html\n"), std::nullopt},
        // ...but the gallery's root page beside them.
        {"the root page", recordOf("+ " + kHash + " 3 index.html\n"),
         SentFiles{{"index.html", {255, 3}}}},
        {"a taken back name of the same kind", recordOf("- ../other/important.txt\n"),
         std::nullopt},
        {"a mark of the server is no name", recordOf("mark " + std::string(32, 'a') + "\n"),
         SentFiles{}},
        {"a mark that is none", recordOf("mark ../x\n"), std::nullopt},
        {"an empty file", "", std::nullopt},
    };
    // A fresh folder per case keeps one record from affecting the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TempFolder folder;
        folder.write("record", c.content);
        const Result<SentFiles> sent = readUploadRecord(folder / "record", kTarget);
        // On a mismatch the error text shows why the record was refused.
        ASSERT_EQ(sent.ok(), c.expected.has_value()) << sent.error();
        if (c.expected) {
            EXPECT_EQ(*sent, *c.expected);
        }
    }
}

// The first record lives in its own block, so it is destroyed before the same path is opened
// again; the second opening must see exactly what the first left.
TEST(UploadRecord, KeepsWhatWasMarkedAcrossOpenings)
{
    TempFolder folder;
    const std::string path = uploadRecordPath(folder.path(), kTarget);
    {
        UploadRecord record = UploadRecord::open(path, kTarget);
        ASSERT_TRUE(record.writable());
        EXPECT_TRUE(record.sent().empty());
        record.markSent("bilder/img0.jpg", {7, 70});
        record.markSent("html/view\n.html", {8, 80}); // cannot be written as a line
        record.markSent("html/vorsch0.html", {9, 90});
        // forget undoes the markSent just before it, and the name holding a newline is never
        // stored, so only img0.jpg remains.
        record.forget("html/vorsch0.html");
        record.setServerMark(std::string(32, 'b'));
    }
    UploadRecord again = UploadRecord::open(path, kTarget);
    EXPECT_EQ(again.sent(), (SentFiles{{"bilder/img0.jpg", {7, 70}}}));
    EXPECT_EQ(again.serverMark(), std::string(32, 'b'));
    // A server that no longer shows the mark: nothing of it holds, then or later.
    again.startAfresh();
    // startAfresh clears the file as well as the object: later openings find neither entries nor a
    // mark.
    EXPECT_TRUE(again.sent().empty());
    EXPECT_TRUE(UploadRecord::open(path, kTarget).sent().empty());
    EXPECT_TRUE(UploadRecord::open(path, kTarget).serverMark().empty());
    // Another target has a record of its own.
    UploadTarget other = kTarget;
    // A different remote folder alone is enough for a different record path.
    other.remoteFolder = "test";
    EXPECT_NE(uploadRecordPath(folder.path(), other), path);
    EXPECT_TRUE(UploadRecord::open(uploadRecordPath(folder.path(), other), other).sent().empty());
}

// A record larger than any of ours is not read, however it begins (here a
// valid record followed by zeros, which would read as a torn last line).
TEST(UploadRecord, ARecordOverTheLimitCountsAsMissing)
{
    TempFolder folder;
    const std::string content = recordOf("+ " + kHash + " 3 bilder/img0.jpg\n");
    // resize_file pads the valid record with zero bytes. At exactly the limit it is still read,
    // the zeros counting as a torn last line, while one byte more is refused.
    for (const std::size_t size : {kMaxUploadRecordBytes, kMaxUploadRecordBytes + 1}) {
        SCOPED_TRACE(size);
        folder.write("record", content);
        std::filesystem::resize_file(folder / "record", size); // sparse: costs no disk
        EXPECT_EQ(readUploadRecord(folder / "record", kTarget).ok(), size <= kMaxUploadRecordBytes);
    }
}

// It names the server and the user: only its owner may read it, also when an
// earlier copy was readable by others.
TEST(UploadRecord, IsReadableByItsOwnerOnly)
{
    TempFolder folder;
    const std::string path = uploadRecordPath(folder.path(), kTarget);
    // Runs once with no file and once with a copy readable by all; open must leave read and write
    // for the owner only in both runs.
    for (const bool earlierCopy : {false, true}) {
        SCOPED_TRACE(earlierCopy ? "an earlier copy readable by all" : "a new record");
        if (earlierCopy) {
            // An empty but valid record of kTarget, then opened up to 0644.
            folder.write(std::filesystem::path(path).filename().string(), recordOf(""));
            std::filesystem::permissions(path, std::filesystem::perms(0644));
        }
        const UploadRecord record = UploadRecord::open(path, kTarget);
        ASSERT_TRUE(record.writable());
        // Masking with perms::all drops the set-user, set-group and sticky bits before the
        // comparison.
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

// The record path ignores the host's letter case, a :21 that equals the given port and a trailing
// slash on the folder, so each case reaches the path of the plain form.
TEST(UploadRecord, TargetsNameTheSameServerAlike)
{
    struct Case {
        const char* reason;
        std::string host, folder;
    } const cases[] = {
        {"the port given as the default", "FTP.Example.org:21", "www"},
        {"a trailing slash on the folder", "ftp.example.org", "www/"},
    };
    const std::string path =
        uploadRecordPath("/save/", *uploadTargetOf("ftp.example.org", 21, "anna", "www"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::optional<UploadTarget> target = uploadTargetOf(c.host, 21, "anna", c.folder);
        ASSERT_TRUE(target);
        EXPECT_EQ(uploadRecordPath("/save/", *target), path);
    }
    // An empty host gives no target at all.
    EXPECT_FALSE(uploadTargetOf("", 21, "anna", ""));
}

} // namespace
} // namespace pf::publish
