// Where the connection settings live: the user's own configuration folder,
// and never the current folder.

#include "publish/SettingsLocation.h"
#include "common/Reasons.h"
#include "publish/ConnectionSettings.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace pf::publish {
namespace {

using files::testing::TempFolder;

// settingsLocationFor takes the two environment values as arguments, so no case touches the
// process environment. XDG_CONFIG_HOME counts only when it is absolute; otherwise an absolute HOME
// gives HOME/.config. Without either, the file is empty text, meaning no place.
TEST(SettingsLocation, FollowsTheConfigurationFolderOfTheEnvironment)
{
    struct Case {
        const char* xdgConfigHome;
        const char* home;
        const char* file;
        const char* reason;
    } const cases[] = {
        {"/x/conf", "/home/anna", "/x/conf/pictureforge/ftp.dat", "XDG_CONFIG_HOME wins over HOME"},
        {"/x/conf/", "/home/anna", "/x/conf/pictureforge/ftp.dat",
         "a trailing slash makes no double slash"},
        {nullptr, "/home/anna", "/home/anna/.config/pictureforge/ftp.dat",
         "without XDG_CONFIG_HOME: ~/.config"},
        {"", "/home/anna", "/home/anna/.config/pictureforge/ftp.dat",
         "an empty XDG_CONFIG_HOME counts as unset"},
        {"conf", "/home/anna", "/home/anna/.config/pictureforge/ftp.dat",
         "a relative XDG_CONFIG_HOME is ignored"},
        {"/", nullptr, "/pictureforge/ftp.dat", "the root as configuration folder"},
        {nullptr, "relative", "", "no usable folder: no place at all, not the current folder"},
        {nullptr, nullptr, "", "no variables at all: no place at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const SettingsLocation location = settingsLocationFor(c.xdgConfigHome, c.home);
        // An empty file means no place at all; the current folder is never a fallback.
        EXPECT_EQ(location.file, c.file);
    }
}

// A "ftp.dat" in the folder one stands in may have come with someone else's
// pictures: it must choose neither the server nor plain FTP.
TEST(SettingsLocation, AFileInTheCurrentFolderIsNeverRead)
{
    TempFolder temp;
    // This stray file asks for another host and plain ftp, so the checks below would see either if
    // it were read.
    temp.write("ftp.dat", "ftphost = fremd.example.org\r\nftpprotocol = ftp\r\n");
    const std::filesystem::path before = std::filesystem::current_path();
    // The current folder is restored before any ASSERT can end the test early, so a failure cannot
    // leave the process in the temporary folder.
    std::filesystem::current_path(temp.path());
    const ConnectionSettings withoutPlace =
        loadConnectionSettings(settingsLocationFor(nullptr, nullptr));
    // HOME points at a folder that does not exist yet, so its own ftp.dat is missing and loading
    // gives the defaults as well.
    const SettingsLocation own = settingsLocationFor(nullptr, (temp / "home").c_str());
    const ConnectionSettings withOwnPlace = loadConnectionSettings(own);
    const Status savedWithoutPlace =
        saveConnectionSettings({"neu", "anna", "geheim"}, settingsLocationFor(nullptr, nullptr));
    std::filesystem::current_path(before);

    for (const ConnectionSettings& settings : {withoutPlace, withOwnPlace}) {
        EXPECT_EQ(settings.host, "Hostname");
        EXPECT_EQ(settings.kind, ConnectionKind::Ftps);
        EXPECT_FALSE(settings.passwordFromFile);
    }
    // Saving without a place fails with the NoSettingsPlace reason text and leaves the stray file
    // untouched.
    ASSERT_FALSE(savedWithoutPlace);
    EXPECT_EQ(savedWithoutPlace.error(), reasonText(Reason::NoSettingsPlace));
    EXPECT_EQ(temp.read("ftp.dat"), "ftphost = fremd.example.org\r\nftpprotocol = ftp\r\n");

    // Saved in the own place: made with folders only the owner may look in.
    ASSERT_TRUE(saveConnectionSettings({"neu", "anna", "geheim"}, own));
    // Saving creates the missing home/.config/pictureforge folders and writes every field in the
    // fixed order.
    EXPECT_EQ(temp.read("home/.config/pictureforge/ftp.dat"),
              "ftphost = neu\r\nftpuser = anna\r\nftppass = geheim\r\nftpprotocol = ftps\r\n"
              "ftpfolder = \r\nftpactive = nein\r\nftpkey = \r\nftpsavepass = ja\r\n");
    EXPECT_EQ(loadConnectionSettings(own).host, "neu");
    struct stat info {};
    // Each folder made on the way and the file itself must grant nothing to group or others; the
    // mask 0077 keeps exactly those bits.
    for (const char* made :
         {"home/.config", "home/.config/pictureforge", "home/.config/pictureforge/ftp.dat"}) {
        SCOPED_TRACE(made);
        ASSERT_EQ(::stat((temp / made).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0077, 0u);
    }
}

// A plain file named conf stands where a folder must be made, so the save cannot create
// conf/pictureforge; it must fail and leave that file as it was.
TEST(SettingsLocation, AFileWhereTheFolderBelongsFailsTheSave)
{
    TempFolder temp;
    temp.write("conf", "not a folder");
    const SettingsLocation location{temp / "conf/pictureforge/ftp.dat"};
    const Status saved = saveConnectionSettings({"h", "u", "p"}, location);
    ASSERT_FALSE(saved);
    EXPECT_EQ(temp.read("conf"), "not a folder");
}

} // namespace
} // namespace pf::publish
