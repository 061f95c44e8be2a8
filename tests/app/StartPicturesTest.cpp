// Pictures named at start-up (`pictureforge FOLDER`, `pictureforge
// PICTURE...`, a file manager's "Open with") land in the list as the two
// buttons would put them there; and the settings file's own place.

#include "AppFixture.h"

#include "app/PictureListHandlers.h"
#include "app/StartPictures.h"

namespace pf::app::testing {
namespace {

// The folder holds b.png, a.jpg and a text file written in that order. The list shows only the two
// pictures, sorted by name, and b.png's 1536 bytes appear as "1.50", that is the size divided by
// 1024 with two decimals. The stored source folder gains a trailing slash.
TEST_F(AppTest, AStartFolderIsListedAsTheFolderButtonWouldListIt)
{
    temp.makeFolder("quelle");
    temp.write("quelle/b.png", std::string(1536, 'p'));
    temp.write("quelle/a.jpg", std::string(1024, 'j'));
    temp.write("quelle/notiz.txt", "kein Bild");
    program.options.startFolder = temp / "quelle";
    start();
    runScript();

    ASSERT_EQ(window.itemCount(4), 2);
    EXPECT_EQ(window.cell(4, 0, 0), "a.jpg");
    EXPECT_EQ(window.cell(4, 1, 0), "b.png");
    EXPECT_EQ(window.cell(4, 1, 1), "1.50");
    EXPECT_EQ(program.state.sourceMode, gallery::SourceMode::Folder);
    EXPECT_EQ(program.state.sourceFolder, temp / "quelle/");
    EXPECT_EQ(gallery::entryPath(pictureListFromForm(program), 1), temp / "quelle/b.png");
    EXPECT_TRUE(window.dialogs().empty()) << "no chooser is asked";
}

// Start files keep the order they were given (zwei before eins, unsorted), and an empty file is
// still listed. Its size cell shows nothing here, while eins.jpg's 2048 bytes show "2.00" and its
// tooltip holds the full path.
TEST_F(AppTest, StartFilesAreListedAsTheSingleFilesButtonWouldListThem)
{
    temp.write("zwei.png", "");
    temp.write("eins.jpg", std::string(2048, 'a'));
    program.options.startFiles = {temp / "zwei.png", temp / "eins.jpg"};
    start();
    runScript();

    ASSERT_EQ(window.itemCount(4), 2);
    EXPECT_EQ(window.cell(4, 0, 0), "zwei.png");
    EXPECT_EQ(window.rowTooltip(4, 1), temp / "eins.jpg");
    EXPECT_EQ(window.cell(4, 1, 1), "2.00");
    EXPECT_EQ(program.state.sourceMode, gallery::SourceMode::SingleFiles);
    EXPECT_EQ(gallery::entryPath(pictureListFromForm(program), 0), temp / "zwei.png");
    EXPECT_EQ(program.step, WizardStep::Step1);
}

// Start paths open either as exactly one folder or as one or more regular files, never a mix.
TEST(StartPictures, OneFolderAloneOrAnyNumberOfFiles)
{
    files::testing::TempFolder temp;
    temp.write("a.jpg", "");
    temp.write("b.jpg", "");
    temp.makeFolder("ordner");
    const std::string here = temp / "ordner";
    struct Case {
        std::vector<std::string> paths;
        std::string folder;             // expected when it opens
        std::vector<std::string> files; // expected when it opens
        bool opens;
        const char* reason;
    } const cases[] = {
        {{temp / "b.jpg", "../a.jpg"},
         "",
         {temp / "b.jpg", temp / "a.jpg"},
         true,
         "files in their order, relative ones against the working folder"},
        {{"."}, here, {}, true, "the working folder itself"},
        {{temp / "ordner", temp / "a.jpg"}, "", {}, false, "a folder beside a file"},
        {{temp / "fehlt.jpg"}, "", {}, false, "a missing file"},
        {{""}, "", {}, false, "an empty name"},
        {{"/dev/null"}, "", {}, false, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const auto resolved = resolveStartPictures(c.paths, here);
        ASSERT_EQ(resolved.ok(), c.opens) << resolved.error();
        if (!c.opens) {
            // Each refusal quotes the first path between „ and “. In the mixed case that is the
            // folder, so the message names the first path even when the later file is the odd one
            // out.
            EXPECT_NE(resolved.error().find("„" + c.paths.front() + "“"), std::string::npos)
                << "the reason names the path: " << resolved.error();
            continue;
        }
        EXPECT_EQ(resolved->folder, c.folder);
        EXPECT_EQ(resolved->files, c.files);
    }
}

// Only the user's own settings file is read: a "ftp.dat" in the folder the
// program was started in is someone else's as likely as not.
TEST_F(AppTest, SettingsComeOnlyFromTheirOwnPlace)
{
    temp.write("ftp.dat", "ftphost = fremd.example.org\r\nftpuser = anna\r\n");
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder is moved to temp so that a reader looking for ftp.dat relative to it
    // would find the stranger's file. It is restored right after start() so that the rest of the
    // test runs from the original folder.
    std::filesystem::current_path(temp.path());
    program.options.settingsFile = temp / "conf/pictureforge/ftp.dat";
    start();
    std::filesystem::current_path(before);
    EXPECT_EQ(window.text(57), "") << "the hint shows, not the stranger's server";
    EXPECT_EQ(window.text(58), "");

    goToStep2With("/tmp/galerie/");
    window.click(53);
    window.type(57, "neu.example.org");
    // "Speichern" writes to conf/pictureforge/ftp.dat, although that folder was never made
    // beforehand, so saving creates the missing folders.
    window.click(60);
    runScript();
    EXPECT_TRUE(temp.read("conf/pictureforge/ftp.dat")
                    .starts_with("ftphost = neu.example.org\r\nftpuser = \r\nftppass = "
                                 "\r\nftpprotocol = ftps\r\n"));
    // The stranger's file is left byte for byte as it was written.
    EXPECT_EQ(temp.read("ftp.dat"), "ftphost = fremd.example.org\r\nftpuser = anna\r\n");
}

} // namespace
} // namespace pf::app::testing
