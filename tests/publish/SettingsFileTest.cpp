/*
 * Checks how connection settings are loaded from and saved to ftp.dat. Loading parses key = value
 * lines into ConnectionSettings and falls back to the defaults Hostname, Benutzername and
 * Kennwort. checkSettingsFile turns away anything but a regular file of bounded size, and saving
 * writes every field in a fixed order with owner-only permissions. SettingsFile is also driven
 * directly: opening for reading and creating for writing are separate modes, and a written file
 * replaces the old one only when closeSettingsFile runs. Each test works in a fresh temporary
 * folder made by the fixture.
 */
#include "publish/SettingsFile.h"
#include "publish/ConnectionSettings.h"
#include "tests/support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace pf::publish {
namespace {

// Gives each test its own empty folder, so files one test writes cannot reach the next; path() is
// the settings file that the tests read and write.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer;
        // on success it holds the name of the new folder.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pf-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The trailing slash lets path() and the tests add file names by plain concatenation.
        m_folder = pattern + "/";
    }
    // Removes the folder with everything a test made in it, the special files included.
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string path() const { return m_folder + "ftp.dat"; }

    void writeBytes(const std::string& bytes) const
    {
        // Binary mode writes CR, LF and NUL bytes exactly as the cases spell them, with no
        // translation of line ends.
        std::ofstream out(path(), std::ios::binary);
        out << bytes;
    }
    std::string readBytes() const
    {
        std::ifstream in(path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string m_folder;
};

TEST_F(SettingsFileTest, ReadsTheLinesOfTheFileFormat)
{
    // Each case gives the raw bytes of the file and the three values loading must produce from
    // them.
    struct Case {
        const char* what;
        std::string content;
        std::string host, user, password;
    };
    const std::string defaultUser = "Benutzername";
    const std::string defaultPassword = "Kennwort";
    // Together the cases fix the format. A key matches without regard to case, only after spaces
    // (not tabs) and only when it ends at the first =. Blanks before the value are dropped, but
    // trailing blanks and any later = or ; stay. The first matching line wins. A [ in column one
    // ends the search, and ; starts a comment. With CR-only line ends only the first entry is
    // found, and a NUL byte ends the content. Bytes that are not UTF-8 are read as Windows-1252
    // and turned into UTF-8.
    const Case cases[] = {
        {"capital key, no blanks around =", "FTPHOST=abc\r\n", "abc", defaultUser, defaultPassword},
        {"leading blanks dropped, trailing kept", "   ftphost   =   abc  \r\n", "abc  ",
         defaultUser, defaultPassword},
        {"nothing after = is the empty text", "ftphost =\r\nftpuser=\r\n", "", "", defaultPassword},
        {"group line in the first column ends the search",
         "[ftp]\r\nftphost = a\r\nftpuser = b\r\nftppass = c\r\n", "Hostname", defaultUser,
         defaultPassword},
        {"indented bracket is no group line", " [ftp]\r\nftphost = a\r\n", "a", defaultUser,
         defaultPassword},
        {"entries above a group line are found", "ftphost = a\r\n[x]\r\nftpuser = b\r\n", "a",
         defaultUser, defaultPassword},
        {"comment", "  ;ftphost = a\r\nftpuser = b\r\n", "Hostname", "b", defaultPassword},
        {"tab before the key does not match", "\tftphost = a\r\n", "Hostname", defaultUser,
         defaultPassword},
        {"first entry wins", "ftphost = first\r\nftphost = second\r\n", "first", defaultUser,
         defaultPassword},
        {"LF line ends", "ftphost = a\nftpuser = b\nftppass = c\n", "a", "b", "c"},
        {"no line end at the end", "ftphost = a\r\nftppass = last", "a", defaultUser, "last"},
        {"CR-only line ends make one line", "ftphost = a\rftpuser = b\rftppass = c\r", "a",
         defaultUser, defaultPassword},
        {"= and ; inside the value", "ftppass = a=b;c\r\n", "Hostname", defaultUser, "a=b;c"},
        {"longer or shorter keys do not match", "ftphostx = a\r\nftphos = b\r\n", "Hostname",
         defaultUser, defaultPassword},
        {"line without = and empty lines ignored", "ftphost\r\n\r\n\nftpuser = u\r\n", "Hostname",
         "u", defaultPassword},
        {"key ends at the first =", "ftppass == x\r\n", "Hostname", defaultUser, "= x"},
        {"empty file", "", "Hostname", defaultUser, defaultPassword},
        {"a NUL byte ends the content", std::string("ftphost = a\r\n\0ftpuser = b\r\n", 27), "a",
         defaultUser, defaultPassword},
        {"Windows-1252 from the older program", "ftppass = K\xe4se\r\n", "Hostname", defaultUser,
         "K\xc3\xa4se"},
        {"UTF-8 stays UTF-8", "ftppass = K\xc3\xa4se\r\n", "Hostname", defaultUser, "K\xc3\xa4se"},
    };
    // One file is rewritten per case; SCOPED_TRACE names the case in any failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(c.content);
        const ConnectionSettings settings = loadConnectionSettings(path());
        EXPECT_EQ(settings.host, c.host);
        EXPECT_EQ(settings.user, c.user);
        EXPECT_EQ(settings.password, c.password);
        // passwordFromFile is expected exactly when the password differs from the default, that is
        // when a ftppass line supplied it.
        EXPECT_EQ(settings.passwordFromFile, c.password != defaultPassword)
            << "the default word is a hint, never a password to send";
    }
}

// A regular file or a missing one passes. An oversized file and each special file kind are
// refused, and every refusal names the path, makes openSettingsFile fail and leaves loading on the
// defaults.
TEST_F(SettingsFileTest, OnlyARegularFileOfSaneSizeIsRead)
{
    writeBytes("ftphost = a\r\n");
    // The 13 bytes of the line plus kMaxSettingsFileBytes blanks put this file over the limit, so
    // its refusal comes from the size and not from the content.
    std::ofstream(m_folder + "gross.dat")
        << "ftphost = a\r\n" + std::string(kMaxSettingsFileBytes, ' ');
    struct Case {
        const char* what;
        std::string name;
        bool usable;
    };
    std::vector<Case> cases = {
        {"a settings file", "ftp.dat", true},
        {"none at all: the defaults", "fehlt.dat", true},
        {"larger than 1 MiB", "gross.dat", false},
    };
    // Each special kind from the test support is made in the folder and must be refused.
    for (const auto& kind : pf::testing::kSpecialFileKinds) {
        ASSERT_TRUE(kind.make(m_folder + kind.name));
        cases.push_back({kind.name, kind.name, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Status checked = checkSettingsFile(m_folder + c.name);
        EXPECT_EQ(checked.ok(), c.usable) << checked.error();
        if (!c.usable) {
            // The error text must hold the full path, so it tells which file was refused.
            EXPECT_NE(checked.error().find(m_folder + c.name), std::string::npos);
            SettingsFile file;
            EXPECT_FALSE(file.openSettingsFile(m_folder + c.name));
            // A refused file does not fail the load; the host stays at its default.
            EXPECT_EQ(loadConnectionSettings(m_folder + c.name).host, "Hostname");
        }
    }
}

// For loading, a missing file is no error: all three fields take their defaults.
TEST_F(SettingsFileTest, MissingFileGivesTheDefaults)
{
    const ConnectionSettings settings = loadConnectionSettings(m_folder + "missing.dat");
    EXPECT_EQ(settings.host, "Hostname");
    EXPECT_EQ(settings.user, "Benutzername");
    EXPECT_EQ(settings.password, "Kennwort");
}

TEST_F(SettingsFileTest, SaveWritesTheLinesOwnerOnlyAndLoadsThemBack)
{
    // The old content is longer than the new one, so a leftover tail would show if saving did not
    // truncate; the 0644 mode checks that saving narrows the permissions instead of keeping them.
    writeBytes("old content that is longer than the new one\r\n");
    ::chmod(path().c_str(), 0644);
    // Only host, user and password are given. The other members keep their defaults, which appear
    // in the file as ftps, an empty folder, passive mode (nein), no key and savepass ja.
    const ConnectionSettings saved{"H", "U", "a=b;c  "};
    ASSERT_TRUE(saveConnectionSettings(saved, path()).ok());
    // The older program's three lines first, so it still reads its part.
    EXPECT_EQ(readBytes(), "ftphost = H\r\nftpuser = U\r\nftppass = a=b;c  \r\n"
                           "ftpprotocol = ftps\r\nftpfolder = \r\nftpactive = nein\r\n"
                           "ftpkey = \r\nftpsavepass = ja\r\n");

    // Only the permission bits are compared; 0600 is read and write for the owner and nothing for
    // group or others.
    struct stat info {};
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const ConnectionSettings loaded = loadConnectionSettings(path());
    EXPECT_EQ(loaded.host, "H");
    EXPECT_EQ(loaded.user, "U");
    EXPECT_EQ(loaded.password, "a=b;c  ");

    // Cleared fields saved give empty texts on the next start, not the defaults.
    ASSERT_TRUE(saveConnectionSettings({}, path()).ok());
    // Cleared fields are written as empty values, and an entry present in the file wins over the
    // default even when it is empty.
    EXPECT_TRUE(readBytes().starts_with("ftphost = \r\nftpuser = \r\nftppass = \r\n"));
    const ConnectionSettings cleared = loadConnectionSettings(path());
    EXPECT_EQ(cleared.host, "");
    EXPECT_EQ(cleared.password, "");
}

// Every field of the publishing panel goes into the file and comes back; a
// file of the older program, which knows no protocol, means ftps.
TEST_F(SettingsFileTest, TheNewFieldsRoundTripAndAnOldFileMeansFtps)
{
    struct Case {
        const char* why;
        ConnectionSettings saved;
    };
    // The initializers follow host, user, password, kind, remote folder, active mode, key file and
    // savePassword.
    const Case cases[] = {
        {"sftp with a key and a nested folder",
         {"h", "u", "p", ConnectionKind::Sftp, "web/galerie/2026", false, "/home/u/.ssh/id_ed25519",
          true}},
        {"plain ftp in active mode", {"h", "u", "p", ConnectionKind::Ftp, "", true, "", true}},
        {"ftps", {"h", "u", "p", ConnectionKind::Ftps, "www", false, "", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(saveConnectionSettings(c.saved, path()).ok());
        const ConnectionSettings loaded = loadConnectionSettings(path());
        EXPECT_EQ(loaded.kind, c.saved.kind);
        EXPECT_EQ(loaded.remoteFolder, c.saved.remoteFolder);
        EXPECT_EQ(loaded.activeMode, c.saved.activeMode);
        EXPECT_EQ(loaded.keyFile, c.saved.keyFile);
        // The password comes back each time because savePassword is true in every case.
        EXPECT_EQ(loaded.password, "p");
    }

    // Only the three lines the older program writes; the missing protocol, save flag and active
    // mode must load as ftps, true and passive.
    writeBytes("ftphost = alt\r\nftpuser = anna\r\nftppass = geheim\r\n");
    const ConnectionSettings old = loadConnectionSettings(path());
    EXPECT_EQ(old.kind, ConnectionKind::Ftps);
    EXPECT_EQ(old.password, "geheim");
    EXPECT_TRUE(old.savePassword);
    EXPECT_FALSE(old.activeMode) << "passive is the default, whatever the older program did";
}

// With "Kennwort speichern" off the file holds no password at all.
TEST_F(SettingsFileTest, APasswordNotToBeSavedIsNotInTheFile)
{
    ConnectionSettings settings{"h", "u", "sehr-geheim"};
    settings.savePassword = false;
    ASSERT_TRUE(saveConnectionSettings(settings, path()).ok());
    // With savePassword off, the secret must not appear anywhere in the file, not only under
    // ftppass.
    EXPECT_EQ(readBytes().find("sehr-geheim"), std::string::npos);
    const ConnectionSettings loaded = loadConnectionSettings(path());
    EXPECT_FALSE(loaded.savePassword);
    // Loading then gives an empty password rather than the default Kennwort.
    EXPECT_EQ(loaded.password, "");

    // A file edited by hand to hold one anyway does not give it.
    writeBytes("ftppass = von Hand\r\nftpsavepass = nein\r\n");
    // ftpsavepass = nein outweighs a ftppass line present in the file.
    EXPECT_EQ(loadConnectionSettings(path()).password, "");
}

// createSettingsFile fails for a path in a missing folder; later writeSetting calls are dropped,
// and closing still reports ok without creating anything.
TEST_F(SettingsFileTest, FailedCreationWritesNothingAndKeepsTheOldFile)
{
    writeBytes("ftphost = kept\r\n");
    SettingsFile file;
    EXPECT_FALSE(file.createSettingsFile(m_folder + "missing-folder/ftp.dat"));
    file.writeSetting("ftphost", "lost");
    EXPECT_TRUE(file.closeSettingsFile().ok());
    // The missing folder is not created along the way.
    EXPECT_FALSE(std::filesystem::exists(m_folder + "missing-folder"));

    std::filesystem::create_directory(m_folder + "a-folder");
    // Saving onto a path that is a directory fails, and the ftp.dat beside it keeps its bytes.
    EXPECT_FALSE(saveConnectionSettings({"h", "u", "p"}, m_folder + "a-folder").ok());
    EXPECT_EQ(readBytes(), "ftphost = kept\r\n");
}

// A SettingsFile is in one mode at a time. After openSettingsFile it only answers readSetting;
// after createSettingsFile it only collects writeSetting lines; after closeSettingsFile it does
// neither.
TEST_F(SettingsFileTest, ModesDoNotMix)
{
    writeBytes("ftphost = a\r\n");
    SettingsFile file;
    ASSERT_TRUE(file.openSettingsFile(path()));
    file.writeSetting("ftpuser", "ignored"); // a file opened for reading stores nothing
    EXPECT_EQ(file.readSetting("ftphost", "d"), "a");
    // An empty key never matches, so the default comes back.
    EXPECT_EQ(file.readSetting("", "d"), "d");
    EXPECT_TRUE(file.closeSettingsFile().ok());
    EXPECT_EQ(readBytes(), "ftphost = a\r\n");

    ASSERT_TRUE(file.createSettingsFile(path()));
    // An empty key writes no line, so the closed file holds only the ftphost entry.
    file.writeSetting("", "no key, no line");
    file.writeSetting("ftphost", "b");
    EXPECT_EQ(file.readSetting("ftphost", "d"), "d"); // a lookup while writing gives the default
    // Until it is closed the old file stays whole.
    EXPECT_EQ(readBytes(), "ftphost = a\r\n");
    EXPECT_TRUE(file.closeSettingsFile().ok());
    // Closing replaces the old file as a whole with the collected lines.
    EXPECT_EQ(readBytes(), "ftphost = b\r\n");
    EXPECT_EQ(file.readSetting("ftphost", "d"), "d"); // nothing is current any more
}

} // namespace
} // namespace pf::publish
