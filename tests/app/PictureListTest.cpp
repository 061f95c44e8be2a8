// The picture list filled from a folder or from picked files, and read back
// for a build.

#include "AppFixture.h"

#include "app/PictureListHandlers.h"

namespace pf::app::testing {
namespace {

// The listing groups JPEGs (either case of the extension) first, then BMPs, then PNGs, each group
// in name order. notiz.txt is left out.
TEST_F(AppTest, FolderFillsTheListJpegThenBmpThenPng)
{
    // A folder whose name ends in .jpg is still listed; its size is shown as "-0.00".
    temp.makeFolder("quelle/x.jpg");
    // Sizes are shown in kilobytes with two decimals: 1536 bytes give 1.50, 1000 give 0.98, 2048
    // give 2.00, and the empty file gives 0.00.
    temp.write("quelle/b.png", std::string(1536, 'p'));
    temp.write("quelle/a.jpg", std::string(1000, 'j'));
    temp.write("quelle/c.bmp", "");
    temp.write("quelle/d.JPG", std::string(2048, 'J'));
    temp.write("quelle/notiz.txt", "kein Bild");
    start();
    window.answerFolder(temp / "quelle");
    window.click(6);
    runScript();

    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < window.itemCount(4); ++row)
        rows.push_back({window.cell(4, row, 0), window.cell(4, row, 1)});
    const std::vector<std::vector<std::string>> expected = {{"a.jpg", "0.98"},
                                                            {"d.JPG", "2.00"},
                                                            {"x.jpg", "-0.00"},
                                                            {"c.bmp", "0.00"},
                                                            {"b.png", "1.50"}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(program.state.sourceMode, gallery::SourceMode::Folder);
    EXPECT_EQ(program.state.sourceFolder, temp / "quelle/");
    // The tooltip of row 4 (b.png, last in the order) holds the full path, not just the name shown
    // in the cell.
    EXPECT_EQ(window.rowTooltip(4, 4), temp / "quelle/b.png");

    // Reading the list back for a build gives full paths in the same order as the rows.
    const gallery::PictureList pictures = pictureListFromForm(program);
    ASSERT_EQ(pictures.size(), 5u);
    EXPECT_EQ(gallery::entryPath(pictures, 4), temp / "quelle/b.png");
}

TEST_F(AppTest, PickedFilesFillTheListWithFullPaths)
{
    temp.write("eins.jpg", std::string(2048, 'a'));
    temp.write("zwei.png", "");
    start();
    // A folder is chosen first so the test can show that picking files afterwards replaces folder
    // mode.
    window.answerFolder(temp.path());
    window.click(6);
    window.answerFiles({temp / "zwei.png", temp / "eins.jpg"});
    window.click(14);
    runScript();

    ASSERT_EQ(window.itemCount(4), 2);
    // Picked files keep the order they were picked in (zwei before eins), not sorted by type or
    // name.
    EXPECT_EQ(window.cell(4, 0, 0), "zwei.png");
    EXPECT_EQ(window.cell(4, 1, 0), "eins.jpg");
    EXPECT_EQ(window.rowTooltip(4, 1), temp / "eins.jpg") << "the full path is the tooltip";
    EXPECT_EQ(window.cell(4, 1, 1), "2.00");
    ASSERT_GE(window.dialogs().size(), 2u);
    // Index 1 is the file chooser, because index 0 is the folder chooser opened above.
    EXPECT_EQ(window.dialogs()[1].title, "Wählen Sie einige Dateien aus");
    EXPECT_EQ(window.dialogs()[1].filter,
              (ui::FileFilter{
                  "Bilder (JPEG, PNG, BMP, WebP, HEIC, AVIF)",
                  {"*.jpg", "*.bmp", "*.png", "*.jpeg", "*.webp", "*.heic", "*.heif", "*.avif"}}));

    const gallery::PictureList pictures = pictureListFromForm(program);
    EXPECT_EQ(pictures.sourceMode, gallery::SourceMode::SingleFiles);
    // In single-file mode the list read back has no source folder.
    EXPECT_EQ(pictures.sourceFolder, "");
    EXPECT_EQ(gallery::entryPath(pictures, 1), temp / "eins.jpg");
}

// A drop from the file manager: a folder alone as by "Verzeichnis:", files
// (and the pictures of folders dropped with them) as by "Bilder:"; a drop
// without a picture changes nothing and says so.
// Files of the same name from two folders: the list shows the names, each
// row's tooltip its path, and the preview, Delete and the build keep each
// row's own file.
TEST_F(AppTest, SameNamesFromTwoFoldersKeepTheirOwnPaths)
{
    temp.makeFolder("urlaub");
    temp.makeFolder("garten");
    temp.write("urlaub/bild.jpg", std::string(1024, 'u'));
    temp.write("garten/bild.jpg", std::string(2048, 'g'));
    temp.write("garten/baum.jpg", std::string(3072, 'b'));
    start();
    window.answerFiles(
        {temp / "urlaub/bild.jpg", temp / "garten/baum.jpg", temp / "garten/bild.jpg"});
    window.click(14);
    // Row 1 is garten/baum.jpg. Deleting it leaves the two bild.jpg rows, which can then be told
    // apart only by their paths.
    window.clickRow(4, 1);
    window.pressDelete();
    runScript();
    ASSERT_EQ(window.itemCount(4), 2);
    EXPECT_EQ(window.cell(4, 0, 0), "bild.jpg");
    EXPECT_EQ(window.cell(4, 1, 0), "bild.jpg");
    EXPECT_EQ(window.rowTooltip(4, 0), temp / "urlaub/bild.jpg");
    EXPECT_EQ(window.rowTooltip(4, 1), temp / "garten/bild.jpg");
    EXPECT_EQ(window.cell(4, 1, 1), "2.00");
    const gallery::PictureList pictures = pictureListFromForm(program);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(gallery::entryPath(pictures, 0), temp / "urlaub/bild.jpg");
    EXPECT_EQ(gallery::entryPath(pictures, 1), temp / "garten/bild.jpg");
    // The path for a row comes from that row, so row 1 yields the garten file, not the urlaub file
    // of the same name.
    EXPECT_EQ(rowPicturePath(program, 1), temp / "garten/bild.jpg");
}

TEST_F(AppTest, DroppedFilesAndFoldersAreListedAsByTheirButtons)
{
    temp.makeFolder("quelle/unter");
    temp.write("quelle/a.jpg", "a");
    temp.write("quelle/b.png", "b");
    temp.write("quelle/notiz.txt", "n");
    temp.makeFolder("mehr");
    temp.write("mehr/c.jpg", "c");
    temp.write("einzeln.webp", "d");
    start();
    // A folder dropped alone acts like choosing it: folder mode, with the trailing slash added.
    // The subfolder and the text file are not listed, leaving 2 rows.
    window.dropFiles(4, {temp / "quelle"});
    window.run([this](ui::ScriptedWindow& w) {
        EXPECT_EQ(program.state.sourceMode, gallery::SourceMode::Folder);
        EXPECT_EQ(program.state.sourceFolder, temp / "quelle/");
        ASSERT_EQ(w.itemCount(4), 2);
        EXPECT_EQ(w.cell(4, 0, 0), "a.jpg");
    });
    // A mixed drop switches to single files. The text file and the missing file are skipped, and
    // the folder "mehr" contributes its picture c.jpg after the dropped file.
    window.dropFiles(
        4, {temp / "einzeln.webp", temp / "quelle/notiz.txt", temp / "mehr", temp / "fehlt.jpg"});
    window.run([this](ui::ScriptedWindow&) {
        EXPECT_EQ(program.state.sourceMode, gallery::SourceMode::SingleFiles);
        const gallery::PictureList pictures = pictureListFromForm(program);
        ASSERT_EQ(pictures.size(), 2u);
        EXPECT_EQ(gallery::entryPath(pictures, 0), temp / "einzeln.webp");
        EXPECT_EQ(gallery::entryPath(pictures, 1), temp / "mehr/c.jpg");
    });
    // A drop that contains no picture leaves the list from the previous drop and shows one notice.
    window.dropFiles(4, {temp / "quelle/notiz.txt"});
    runScript();
    EXPECT_EQ(window.itemCount(4), 2) << "a drop without pictures keeps the list";
    EXPECT_EQ(messageTexts(),
              std::vector<std::string>{"Hinweis: Unter den abgelegten Dateien ist kein Bild; die "
                                       "Liste bleibt, wie sie war."});
}

} // namespace
} // namespace pf::app::testing
