/*
 * Checks how parseBuildRequest turns the build command's arguments into a BuildRequest of gallery
 * settings, picture list and upload choices. Each test gets a fixture folder under the system's
 * temporary folder, holding a pictures folder with two one-byte files and a style sheet. That
 * folder is passed as the base against which relative operands and option paths are resolved. The
 * tests cover the defaults, every option reaching its field, refusals whose message names the
 * mistake, and "--" ending the options; a last test checks terminalText on carriage returns.
 */
#include "cli/BuildCommand.h"
#include "cli/TerminalJobHost.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pf::cli {
namespace {

// gtest constructs a fresh fixture for each test and destroys it afterwards, so every test starts
// from the same folder contents, and files a test adds, such as the one in
// DoubleDashEndsTheOptions, are removed with it.
class BuildRequestTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps test programs running at the same time apart; within
    // one process the tests run one after another and reuse the same name.
    BuildRequestTest()
        : m_folder(std::filesystem::temp_directory_path() /
                   ("pf-cli-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_folder / "pictures");
        // Written in the order b then a, so the a.jpg expected first from the folder scan does not
        // come from the order of creation. The files hold a single byte, not image data, and the
        // tests still expect both to be listed as pictures.
        for (const char* name : {"b.png", "a.jpg"})
            std::ofstream(m_folder / "pictures" / name) << "x";
        // Gives --style-sheet style.css a file to resolve to; the refusal case names none.css,
        // which is absent.
        std::ofstream(m_folder / "style.css") << "body{}";
    }
    ~BuildRequestTest() override { std::filesystem::remove_all(m_folder); }

    // Uses the fixture folder as the base, so "out" becomes <folder>/out/ and "pictures" means the
    // fixture's pictures folder.
    Result<BuildRequest> parse(std::vector<std::string> arguments)
    {
        return parseBuildRequest(arguments, m_folder.string());
    }

    std::filesystem::path m_folder;
};

// Only the required output and one folder operand are given, so every other field shows its
// default.
TEST_F(BuildRequestTest, DefaultsAreThoseOfTheForm)
{
    auto request = parse({"--output", "out", "pictures"});
    ASSERT_TRUE(request.ok()) << request.error();
    const gallery::GallerySettings& settings = request->settings;
    // A default-constructed GallerySettings is the reference for viewSize; the other defaults are
    // spelled out as numbers and strings.
    const gallery::GallerySettings form;
    // The relative output name is resolved against the base and given a trailing slash.
    EXPECT_EQ(settings.outputFolder, (m_folder / "out").string() + "/");
    EXPECT_EQ(settings.viewSize, form.viewSize);
    EXPECT_EQ(settings.columns, 4);
    EXPECT_EQ(settings.rows, 6);
    EXPECT_EQ(settings.quality, 7);
    EXPECT_EQ(settings.backgroundColour, "#ffffff");
    EXPECT_EQ(settings.textColour, "#000000");
    EXPECT_TRUE(settings.keepSmallPictures);
    EXPECT_TRUE(settings.ruleAbove);
    EXPECT_FALSE(settings.publish);
    // Left unset rather than false when --replace is absent.
    EXPECT_FALSE(request->replaceOutput.has_value());
    EXPECT_FALSE(request->fullBuild);
    EXPECT_FALSE(request->fullUpload);
    EXPECT_FALSE(request->removeStale);
    // No design chosen: the gallery's own, modern for a new one.
    EXPECT_EQ(settings.pageDesign, std::nullopt);
    EXPECT_EQ(settings.order, gallery::PictureOrder::Name);
    EXPECT_FALSE(settings.keepLocation);

    // A folder operand is a folder scan: JPEG before PNG.
    EXPECT_EQ(request->pictures.sourceMode, gallery::SourceMode::Folder);
    // ASSERT, not EXPECT, because the next line reads rows[0].
    ASSERT_EQ(request->pictures.size(), 2u);
    EXPECT_EQ(request->pictures.rows[0].name, "a.jpg");
}

// Each option is given a value different from its default, so a value that lands nowhere or in the
// wrong field shows up as a failed check.
TEST_F(BuildRequestTest, EveryOptionReachesItsField)
{
    // The --name=value form and the separate-value form are mixed here, and the output is given as
    // an absolute path.
    auto request = parse({"--output=" + (m_folder / "g").string(),
                          "--title",
                          "Urlaub",
                          "--description",
                          "Zeile 1\nZeile 2",
                          "--view-size",
                          "original",
                          "--thumb-size",
                          "80",
                          "--description-position",
                          "bottom",
                          "--description-on-all-pages",
                          "--description-size",
                          "3",
                          "--border",
                          "2",
                          "--keep-small-pictures=no",
                          "--rule-above=no",
                          "--rule-as-image",
                          "--columns",
                          "10",
                          "--rows",
                          "1",
                          "--quality",
                          "0",
                          "--background-colour",
                          "ff8000",
                          "--text-colour",
                          "#00aa00",
                          "--style-sheet",
                          "style.css",
                          "--raw-data",
                          "--pages",
                          "classic",
                          "--order=date",
                          "--keep-location",
                          "--replace",
                          "--jobs",
                          "3",
                          "--full",
                          "--full-upload",
                          "--remove-stale",
                          "--ftp-protocol",
                          "sftp",
                          "--ftp-trust",
                          "SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0",
                          "--ftp-active",
                          "--ftp-key",
                          "keys/id_ed25519",
                          "--ftp-folder",
                          "web/galerie",
                          "pictures/b.png",
                          "pictures/a.jpg"});
    ASSERT_TRUE(request.ok()) << request.error();
    const gallery::GallerySettings& s = request->settings;
    EXPECT_EQ(s.title, "Urlaub");
    // The line feed given on the command line is stored as CR LF.
    EXPECT_EQ(s.description, "Zeile 1\r\nZeile 2");
    EXPECT_EQ(s.viewSize, gallery::ViewSize::Original);
    EXPECT_EQ(s.thumbSize, gallery::ThumbSize::W80);
    EXPECT_EQ(s.descriptionPosition, gallery::DescriptionPosition::Bottom);
    EXPECT_TRUE(s.descriptionOnAllPages);
    EXPECT_EQ(s.descriptionFontSize, 3);
    EXPECT_EQ(s.borderWidth, 2);
    EXPECT_FALSE(s.keepSmallPictures);
    EXPECT_FALSE(s.ruleAbove);
    // --rule-above=no leaves ruleBelow at its own value, true.
    EXPECT_TRUE(s.ruleBelow);
    EXPECT_TRUE(s.ruleAsImage);
    EXPECT_EQ(s.columns, 10);
    EXPECT_EQ(s.rows, 1);
    EXPECT_EQ(s.quality, 0);
    // A colour without "#" gains one, and both colours come back in upper case: ff8000 becomes
    // #FF8000 and #00aa00 becomes #00AA00.
    EXPECT_EQ(s.backgroundColour, "#FF8000");
    EXPECT_EQ(s.textColour, "#00AA00");
    EXPECT_EQ(s.styleSheetPath, (m_folder / "style.css").string());
    // Naming a style sheet also switches useStyleSheet on.
    EXPECT_TRUE(s.useStyleSheet);
    EXPECT_TRUE(s.includeRawData);
    EXPECT_EQ(s.pageDesign, gallery::PageDesign::Classic);
    EXPECT_EQ(s.order, gallery::PictureOrder::Date);
    EXPECT_TRUE(s.keepLocation);
    EXPECT_EQ(request->replaceOutput, std::optional<bool>(true));
    EXPECT_EQ(request->jobs, 3);
    EXPECT_TRUE(request->fullBuild);
    EXPECT_TRUE(request->fullUpload);
    EXPECT_TRUE(request->removeStale);
    EXPECT_EQ(request->ftpProtocol, publish::ConnectionKind::Sftp);
    EXPECT_EQ(request->ftpTrust,
              std::vector<std::string>{"SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0"});
    EXPECT_EQ(request->ftpActive, std::optional<bool>(true));
    // The key path is resolved against the base like the other paths, although the fixture holds
    // no such file; the FTP folder on the next line is kept as given.
    EXPECT_EQ(request->ftpKey, (m_folder / "keys/id_ed25519").string());
    EXPECT_EQ(request->ftpFolder, "web/galerie");
    // Files keep the order given, with full paths.
    EXPECT_EQ(request->pictures.sourceMode, gallery::SourceMode::SingleFiles);
    // b.png comes first here because it was named first, unlike the folder scan in the default
    // test.
    EXPECT_EQ(request->pictures.rows[0].name, (m_folder / "pictures/b.png").string());
}

// Each case must be refused, and its message must contain the given text, which names the option,
// value or file at fault.
TEST_F(BuildRequestTest, MistakesAreRefusedWithAReason)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* reasonContains;
    } const cases[] = {
        {{"pictures"}, "--output"},
        {{"--output", "o"}, "folder of pictures"},
        {{"--output", "o", "--columns", "11", "pictures"}, "--columns"},
        {{"--output", "o", "--quality", "7x", "pictures"}, "--quality"},
        {{"--output", "o", "--view-size", "300", "pictures"}, "400|640|800|1024|original"},
        {{"--output", "o", "--text-colour", "red", "pictures"}, "--text-colour"},
        {{"--output", "o", "--pages", "fancy", "pictures"}, "modern|classic"},
        {{"--output", "o", "--order", "size", "pictures"}, "name|date"},
        {{"--output", "o", "--publish=maybe", "pictures"}, "yes or no"},
        {{"--output", "o", "--colour", "x", "pictures"}, "unknown option --colour"},
        {{"--output", "o", "--style-sheet", "none.css", "pictures"}, "none.css"},
        {{"--output", "o", "pictures/missing.jpg"}, "missing.jpg"},
        {{"--output", "o", "--title"}, "needs a value"},
        {{"--output", "o", "--ftp-protocol", "scp", "pictures"}, "ftps, sftp or ftp"},
        {{"--output", "o", "--ftp-trust", "SHA256:kurz", "pictures"}, "kein Fingerabdruck"},
        {{"--output", "o", "empty-folder-that-is-not-there/"}, "keine Bilddatei"},
        // Without "--" a name that starts with two dashes is an option.
        {{"--output", "o", "--odd.jpg"}, "unknown option --odd.jpg"},
    };
    // SCOPED_TRACE adds the expected text to any failure so the failing case can be told apart;
    // ASSERT_FALSE ends the test at the first case that is wrongly accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reasonContains);
        auto request = parse(c.arguments);
        ASSERT_FALSE(request.ok());
        EXPECT_NE(request.error().find(c.reasonContains), std::string::npos) << request.error();
    }
}

// Counterpart of the last refusal case: after "--" the same dash name is taken as a file.
TEST_F(BuildRequestTest, DoubleDashEndsTheOptions)
{
    // Created in the base folder so the operand resolves to an existing file; the fixture's
    // destructor removes it.
    std::ofstream(m_folder / "--odd.jpg") << "x";
    auto request = parse({"--output", "o", "--", "--odd.jpg"});
    ASSERT_TRUE(request.ok()) << request.error();
    ASSERT_EQ(request->pictures.size(), 1u);
    EXPECT_EQ(request->pictures.rows[0].name, (m_folder / "--odd.jpg").string());
}

TEST(TerminalText, CarriageReturnsBecomeLineBreaks)
{
    // A lone CR and a CR LF pair each become one LF: "a\rb\r\nc\r\r" gives a, b and c on their own
    // lines followed by an empty line.
    EXPECT_EQ(terminalText("a\rb\r\nc\r\r"), "a\nb\nc\n\n");
}

} // namespace
} // namespace pf::cli
