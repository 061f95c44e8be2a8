/*
 * Tests that a gallery build record survives writing and reading unchanged, and that text which
 * cannot be trusted is refused. The record holds the listed files, content fingerprints, copy
 * stamps and numbered pictures with their fields. A record is built in memory, written with
 * writeBuildRecord into a temporary folder, and read back with readBuildRecord, which looks for
 * the record file inside the folder it is given. Content attaches only to listed files, and copy
 * stamps only to files whose content is known. parseBuildRecord is also fed hand-written text to
 * show which lines, paths and versions are accepted.
 */
#include "gallery/BuildRecord.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace pf::gallery {
namespace {

using files::testing::TempFolder;

// The names mix blanks, a percent sign, control characters, umlauts and an equals sign, which the
// text format must escape or keep so that each comes back byte for byte.
TEST(BuildRecord, AnyFileNameAndFieldSurvivesWritingAndReading)
{
    BuildRecord record;
    record.addFile("bilder/img0.jpg");
    record.addFile("roh/Urlaub am See 100%.jpg");
    record.addFile("roh/zeile\nzwei\r\x1b[2J\t.jpg");
    record.addFile("roh/Grüße=ä.png");
    record.addFile("bilder/img0.jpg"); // listed once
    record.setFileContent("roh/zeile\nzwei\r\x1b[2J\t.jpg", {0x0123456789abcdefu, 5});
    record.setFileContent("roh/nicht gelistet.jpg", {1, 1}); // names no listed file: ignored
    // The same stamps are offered to two files below, and only the one with recorded content keeps
    // them.
    const CopyStamps stamps{{{2049, 77}, 5, 1700000000123456789, -1}, {{2049, 78}, 5, 3, 4}};
    record.setCopyStamps("roh/zeile\nzwei\r\x1b[2J\t.jpg", stamps);
    record.setCopyStamps("roh/Grüße=ä.png", stamps); // no content known: ignored
    PictureRecord picture;
    picture.index = 3;
    picture.setField("source", "/home/u/Bilder/a b%.jpg");
    picture.setField("empty", "");
    picture.setField("settings", "x=1 y=2\n");
    picture.setField("empty", "gesetzt"); // replaces the value, keeps the place
    record.pictures.push_back(picture);

    TempFolder temp;
    // readBuildRecord returns nullopt when there is no trusted record, so writing must succeed
    // before anything is compared.
    ASSERT_TRUE(writeBuildRecord(temp.path(), record).ok());
    const std::optional<BuildRecord> read = readBuildRecord(temp.path());
    ASSERT_TRUE(read);
    // The duplicate addFile leaves the list in first-added order, so four names come back, not
    // five.
    EXPECT_EQ(read->files().strings(),
              (std::vector<std::string>{"bilder/img0.jpg", "roh/Urlaub am See 100%.jpg",
                                        "roh/zeile\nzwei\r\x1b[2J\t.jpg", "roh/Grüße=ä.png"}));
    ASSERT_EQ(read->pictures.size(), 1u);
    EXPECT_EQ(read->pictures[0].index, 3);
    // The whole picture is compared, not just the chosen fields, so a changed index or a lost or
    // altered field also fails here.
    EXPECT_EQ(read->pictures[0], picture);
    EXPECT_EQ(read->pictures[0].field("source"), "/home/u/Bilder/a b%.jpg");
    EXPECT_EQ(read->pictures[0].field("empty"), "gesetzt");
    EXPECT_EQ(read->pictures[0].field("settings"), "x=1 y=2\n");
    EXPECT_EQ(read->pictures[0].field("y"), std::nullopt); // inside a value, not a key
    // ASSERT rather than EXPECT, so a missing entry ends the test before the pointer is
    // dereferenced.
    ASSERT_NE(read->fileContent("roh/zeile\nzwei\r\x1b[2J\t.jpg"), nullptr);
    EXPECT_EQ(*read->fileContent("roh/zeile\nzwei\r\x1b[2J\t.jpg"),
              (files::FileFingerprint{0x0123456789abcdefu, 5}));
    EXPECT_EQ(read->fileContent("roh/Grüße=ä.png"), nullptr); // trusted by name
    ASSERT_NE(read->copyStamps("roh/zeile\nzwei\r\x1b[2J\t.jpg"), nullptr);
    EXPECT_EQ(*read->copyStamps("roh/zeile\nzwei\r\x1b[2J\t.jpg"), stamps);
    EXPECT_EQ(read->copyStamps("roh/Grüße=ä.png"), nullptr);

    // Every entry is one line of printable words.
    const std::string text = temp.read(std::string(kBuildRecordName));
    EXPECT_TRUE(text.starts_with("pictureforge-record 1\nfile bilder/img0.jpg\n")) << text;
    // There are eight lines: the header, four file lines, one content line, one copied line and
    // one picture line. The ignored content and stamps add none.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8);
    // Control characters are written as a percent sign and two uppercase hex digits (newline %0A,
    // carriage return %0D, escape %1B, tab %09). The fingerprint is written as sixteen hex digits,
    // a hyphen and the size 5.
    EXPECT_NE(text.find("\ncontent roh/zeile%0Azwei%0D%1B[2J%09.jpg 0123456789abcdef-5\n"),
              std::string::npos)
        << text;
}

// A single bad line makes the whole text untrusted, while an unknown kind of line under version 1
// is skipped. A file path must be one name directly inside a known lowercase folder, and an
// escaped slash is refused as well.
TEST(BuildRecord, ForeignOrDamagedTextIsNotTrusted)
{
    struct Case {
        const char* what;
        std::string text;
        bool trusted;
    };
    const Case cases[] = {
        {"the simplest record", "pictureforge-record 1\nfile html/vorsch0.html\n", true},
        {"a record of an older program, without content lines",
         "pictureforge-record 1\nfile roh/a.jpg\npicture 0 source=x\n", true},
        {"a content line of a listed file",
         "pictureforge-record 1\nfile roh/a.jpg\ncontent roh/a.jpg 0123456789abcdef-5\n", true},
        {"a content line of a file not listed",
         "pictureforge-record 1\nfile roh/a.jpg\ncontent roh/b.jpg 0123456789abcdef-5\n", false},
        {"a content line with a malformed fingerprint",
         "pictureforge-record 1\nfile roh/a.jpg\ncontent roh/a.jpg 0123-5\n", false},
        {"a copy's stamps, known or not, cost at most a copy",
         "pictureforge-record 1\nfile roh/a.jpg\ncontent roh/a.jpg 0123456789abcdef-5\n"
         "copied roh/a.jpg source-stamp=1:2:3:4:5 copy-stamp=x\ncopied roh/a.jpg\n",
         true},
        {"stamps of a copy not listed", "pictureforge-record 1\nfile roh/a.jpg\ncopied roh/b.jpg\n",
         false},
        {"a kind of line from a later version is skipped",
         "pictureforge-record 1\nupload ftp://x a b\nfile html/style.css\n", true},
        {"empty", "", false},
        {"some other file", "ftphost = x\n", false},
        {"a newer version", "pictureforge-record 2\nfile html/vorsch0.html\n", false},
        {"a path out of the gallery's folders", "pictureforge-record 1\nfile ../x\n", false},
        {"a path up from a folder", "pictureforge-record 1\nfile bilder/..\n", false},
        {"a path into a sub-folder", "pictureforge-record 1\nfile bilder/a/b.jpg\n", false},
        {"an escaped slash", "pictureforge-record 1\nfile bilder%2F..%2F..%2Fx\n", false},
        {"another folder", "pictureforge-record 1\nfile Bilder/img0.jpg\n", false},
        {"a broken escape", "pictureforge-record 1\nfile bilder/a%G1\n", false},
        {"a cut escape", "pictureforge-record 1\nfile bilder/a%4\n", false},
        {"two fields on a file line", "pictureforge-record 1\nfile bilder/a b\n", false},
        {"a picture without index", "pictureforge-record 1\npicture\n", false},
        {"a picture field without key", "pictureforge-record 1\npicture 0 =x\n", false},
        {"a picture field with a key of capitals", "pictureforge-record 1\npicture 0 Source=x\n",
         false},
        {"a picture value with a broken escape", "pictureforge-record 1\npicture 0 source=a%G1\n",
         false},
        {"a picture line ending in a blank", "pictureforge-record 1\npicture 0 source=x \n", false},
        {"a gallery line without fields", "pictureforge-record 1\ngallery\n", true},
    };
    // SCOPED_TRACE tags any failure with the case's description, since all the cases share one
    // EXPECT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parseBuildRecord(c.text).ok(), c.trusted) << parseBuildRecord(c.text).error();
    }
}

// A copy's stamps say whether it kept its position or was read back
// without any; an earlier build's removal knew fewer places, so its copies
// count as not made and are made again.
TEST(BuildRecord, OnlyCopiesReadBackWithoutAPositionStayCurrent)
{
    struct Case {
        const char* location;
        bool known;
        bool kept;
    };
    // "kept" and "gone" are read as known locations that differ in locationKept, while "removed"
    // leaves the file with no stamps at all.
    const Case cases[] = {
        {"kept", true, true},
        {"gone", true, false},
        {"removed", false, false},
    };
    // The same stamp text serves as both the source and the copy stamp, so only the location value
    // differs between cases.
    const files::FileStamp stamp{{2049, 77}, 5, 3, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        TempFolder temp;
        // The stamps are written with fileStampToText so that they are in the form the reader
        // parses.
        temp.write(std::string(kBuildRecordName),
                   "pictureforge-record 1\nfile roh/a.jpg\ncontent roh/a.jpg "
                   "0123456789abcdef-5\ncopied roh/a.jpg source-stamp=" +
                       files::fileStampToText(stamp) + " copy-stamp=" +
                       files::fileStampToText(stamp) + " location=" + c.location + "\n");
        const std::optional<BuildRecord> read = readBuildRecord(temp.path());
        ASSERT_TRUE(read);
        const CopyStamps* stamps = read->copyStamps("roh/a.jpg");
        // A missing entry is expected exactly when the location is not a known one.
        ASSERT_EQ(stamps != nullptr, c.known);
        if (stamps) {
            EXPECT_EQ(stamps->locationKept, c.kept);
        }
    }
}

TEST(BuildRecord, OnlyARegularFileIsRead)
{
    TempFolder temp;
    const std::string text = "pictureforge-record 1\nfile bilder/img0.jpg\n";
    temp.makeFolder("a");
    // The record's file name inside a folder is .pictureforge-record.
    temp.write("a/.pictureforge-record", text);
    ASSERT_TRUE(readBuildRecord(temp / "a/"));

    temp.makeFolder("b");
    // The link points at a record that reads correctly, so the refusal below comes only from its
    // being a link.
    std::filesystem::create_symlink(temp / "a/.pictureforge-record",
                                    temp / "b/.pictureforge-record");
    EXPECT_FALSE(readBuildRecord(temp / "b/")) << "a link is not followed";
    // A folder that bears the record's name is not read as a record.
    temp.makeFolder("c/.pictureforge-record");
    EXPECT_FALSE(readBuildRecord(temp / "c/"));
    // A folder that does not exist yields no record rather than an error.
    EXPECT_FALSE(readBuildRecord(temp / "fehlt/"));
}

} // namespace
} // namespace pf::gallery
