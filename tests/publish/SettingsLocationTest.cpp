// Where the connection settings live: the user's own configuration folder,
// with "ftp.dat" in the current folder still read while that holds none.

#include "publish/SettingsLocation.h"
#include "publish/ConnectionSettings.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pf::publish {
namespace {

using files::testing::TempFolder;

TEST(SettingsLocation, FollowsTheConfigurationFolderOfTheEnvironment)
{
    struct Case {
        const char* xdgConfigHome;
        const char* home;
        const char* file;
        const char* fallback;
        const char* reason;
    } const cases[] = {
        {"/x/conf", "/home/anna", "/x/conf/pictureforge/ftp.dat", "ftp.dat",
         "XDG_CONFIG_HOME wins over HOME"},
        {"/x/conf/", "/home/anna", "/x/conf/pictureforge/ftp.dat", "ftp.dat",
         "a trailing slash makes no double slash"},
        {nullptr, "/home/anna", "/home/anna/.config/pictureforge/ftp.dat", "ftp.dat",
         "without XDG_CONFIG_HOME: ~/.config"},
        {"", "/home/anna", "/home/anna/.config/pictureforge/ftp.dat", "ftp.dat",
         "an empty XDG_CONFIG_HOME counts as unset"},
        {"conf", "/home/anna", "/home/anna/.config/pictureforge/ftp.dat", "ftp.dat",
         "a relative XDG_CONFIG_HOME is ignored"},
        {"/", nullptr, "/pictureforge/ftp.dat", "ftp.dat", "the root as configuration folder"},
        {nullptr, "relative", "ftp.dat", "", "no usable folder: the current folder alone"},
        {nullptr, nullptr, "ftp.dat", "", "no variables at all: the current folder alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const SettingsLocation location = settingsLocationFor(c.xdgConfigHome, c.home);
        EXPECT_EQ(location.file, c.file);
        EXPECT_EQ(location.fallbackFile, c.fallback);
    }
}

TEST(SettingsLocation, TheOwnFileIsReadWhenItExistsElseTheOldOne)
{
    TempFolder temp;
    temp.write("old.dat", "ftphost = alt\r\n");
    const SettingsLocation location{temp / "conf/pictureforge/ftp.dat", temp / "old.dat"};
    EXPECT_EQ(loadConnectionSettings(location).host, "alt");

    ASSERT_TRUE(saveConnectionSettings({"neu", "anna", "geheim"}, location));
    EXPECT_EQ(temp.read("conf/pictureforge/ftp.dat"),
              "ftphost = neu\r\nftpuser = anna\r\nftppass = geheim\r\nftpprotocol = ftps\r\n"
              "ftpfolder = \r\nftpactive = nein\r\nftpkey = \r\nftpsavepass = ja\r\n");
    EXPECT_EQ(temp.read("old.dat"), "ftphost = alt\r\n") << "the old file is never written";
    EXPECT_EQ(loadConnectionSettings(location).host, "neu");

    // The new folders hold a password: only their owner may look in.
    struct stat info {};
    for (const char* made : {"conf", "conf/pictureforge", "conf/pictureforge/ftp.dat"}) {
        SCOPED_TRACE(made);
        ASSERT_EQ(::stat((temp / made).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0077, 0u);
    }

    // An own file that exists is the one read, even when it holds nothing:
    // the defaults, not the old file's values.
    temp.write("conf/pictureforge/ftp.dat", "");
    EXPECT_EQ(loadConnectionSettings(location).host, "Hostname");
}

TEST(SettingsLocation, AFileWhereTheFolderBelongsFailsTheSave)
{
    TempFolder temp;
    temp.write("conf", "not a folder");
    const SettingsLocation location{temp / "conf/pictureforge/ftp.dat", ""};
    const Status saved = saveConnectionSettings({"h", "u", "p"}, location);
    ASSERT_FALSE(saved);
    EXPECT_EQ(temp.read("conf"), "not a folder");
}

} // namespace
} // namespace pf::publish
