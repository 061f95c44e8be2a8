// The picture list filled from a folder or from picked files, and read back
// for a build.

#include "AppFixture.h"

#include "app/PictureListHandlers.h"

namespace pf::app::testing {
namespace {

TEST_F(AppTest, FolderFillsTheListJpegThenBmpThenPng)
{
    temp.makeFolder("quelle/x.jpg");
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

    const gallery::PictureList pictures = pictureListFromForm(program);
    ASSERT_EQ(pictures.size(), 5u);
    EXPECT_EQ(gallery::entryPath(pictures, 4), temp / "quelle/b.png");
}

TEST_F(AppTest, PickedFilesFillTheListWithFullPaths)
{
    temp.write("eins.jpg", std::string(2048, 'a'));
    temp.write("zwei.png", "");
    start();
    window.answerFolder(temp.path());
    window.click(6);
    window.answerFiles({temp / "zwei.png", temp / "eins.jpg"});
    window.click(14);
    runScript();

    ASSERT_EQ(window.itemCount(4), 2);
    EXPECT_EQ(window.cell(4, 0, 0), temp / "zwei.png");
    EXPECT_EQ(window.cell(4, 1, 0), temp / "eins.jpg");
    EXPECT_EQ(window.cell(4, 1, 1), "2.00");
    ASSERT_GE(window.dialogs().size(), 2u);
    EXPECT_EQ(window.dialogs()[1].title, "Wählen Sie einige Dateien aus");
    EXPECT_EQ(window.dialogs()[1].filter,
              (ui::FileFilter{
                  "Jpeg,Bitmap,Png,WebP,Heic und Avif",
                  {"*.jpg", "*.bmp", "*.png", "*.jpeg", "*.webp", "*.heic", "*.heif", "*.avif"}}));

    const gallery::PictureList pictures = pictureListFromForm(program);
    EXPECT_EQ(pictures.sourceMode, gallery::SourceMode::SingleFiles);
    EXPECT_EQ(pictures.sourceFolder, "");
    EXPECT_EQ(gallery::entryPath(pictures, 1), temp / "eins.jpg");
}

TEST_F(AppTest, CancelledChooserLeavesAnEmptyList)
{
    start();
    addRows(2);
    window.answerFolder(std::nullopt);
    window.click(6);
    window.run([this](ui::ScriptedWindow& w) {
        EXPECT_EQ(w.itemCount(4), 0);
        EXPECT_EQ(program.state.sourceFolder, "");
    });
    addRows(1);
    window.answerFiles({});
    window.click(14);
    runScript();
    EXPECT_EQ(window.itemCount(4), 0);
    EXPECT_EQ(program.state.sourceMode, gallery::SourceMode::SingleFiles);
}

} // namespace
} // namespace pf::app::testing
