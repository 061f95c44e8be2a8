#include "gallery/BuildGallery.h"

#include "BuildWithCopies.h"
#include "RecordBytes.h"
#include "RecordingHost.h"
#include "SourcePictures.h"
#include "files/DiskSteps.h"
#include "files/ScratchName.h"
#include "gallery/BuildRecord.h"
#include "gallery/PictureSources.h"
#include "gallery/TurnPictureFile.h"
#include "tests/support/FuseMount.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pf::gallery {
namespace {

using files::testing::TempFolder;
using testing::RecordingHost;
namespace fs = std::filesystem;

using Tree = std::map<std::string, std::vector<std::uint8_t>>;

// Every file below folder, by relative path, with its bytes.
Tree treeOf(const std::string& folder)
{
    Tree found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            found[path] = {'l', 'i', 'n', 'k'}; // never the same as a file
        else if (entry.is_regular_file() && path == kBuildRecordName)
            found[path] = testing::withoutStamps(testing::readFile(entry.path().string()));
        else if (entry.is_regular_file())
            found[path] = testing::readFile(entry.path().string());
    }
    return found;
}

// A snapshot of folder as "cp -al" makes one: the same tree of folders in
// snapshot, each file a hard link to the gallery's own.
void snapshotByHardLinks(const std::string& folder, const std::string& snapshot)
{
    fs::create_directories(snapshot);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path copy = snapshot / fs::relative(entry.path(), folder);
        if (entry.is_directory() && !entry.is_symlink())
            fs::create_directories(copy);
        else if (entry.is_regular_file() && !entry.is_symlink())
            fs::create_hard_link(entry.path(), copy);
    }
}

// The state a build starts from: source files, their order, the settings.
struct Gallery {
    std::vector<std::string> sources; // file names in the source folder, in list order
    GallerySettings settings;
};

class IncrementalBuildTest : public ::testing::Test {
protected:
    IncrementalBuildTest()
    {
        temp.makeFolder("quelle");
        // Four formats, sizes that give views of different shapes.
        write("a.jpg", testing::jpegFile(testing::samplePicture(64, 48, 1)));
        write("b.png", testing::pngFile(testing::samplePicture(50, 70, 2)));
        write("c.bmp", testing::bmpFile(testing::samplePicture(40, 30, 3)));
        write("d.jpg", testing::jpegFile(testing::samplePicture(90, 60, 4)));
        write("e.jpg", testing::jpegFile(testing::samplePicture(70, 70, 5)));
        start.sources = {"a.jpg", "b.png", "c.bmp", "d.jpg"};
        start.settings.columns = 2;
        start.settings.rows = 1; // two pictures a page: page-number pictures come and go
        start.settings.includeRawData = true;
    }

    void write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        testing::writeFile(temp / ("quelle/" + name), bytes);
    }

    // Builds gallery into folder; the host's calls tell what was done.
    BuildReport build(const Gallery& gallery, const std::string& folder, RecordingHost& host,
                      bool full = false)
    {
        std::vector<std::string> paths;
        for (const std::string& name : gallery.sources)
            paths.push_back(temp / ("quelle/" + name));
        GallerySettings settings = gallery.settings;
        settings.outputFolder = folder;
        BuildOptions options;
        options.jobs = 2;
        options.fullBuild = full;
        return testing::buildWithCopies(settings, pictureListFromFiles(paths), host, options);
    }

    // The moment a killed build dies: when it asks for a cancel for the time
    // with this number (0: before its first picture), or when it writes its
    // record for the time with this number (0: the first).
    struct KillAt {
        int cancelCheck = -1;
        int recordWrite = -1;
    };

    // Builds gallery into folder in a child process that dies at once, as
    // from SIGKILL, at the moment killAt: nothing is cleaned up, and a worker
    // may be in the middle of a file.
    void killedBuild(const Gallery& gallery, const std::string& folder, KillAt killAt)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KillingHost host;
            host.killAt = killAt.cancelCheck;
            RecordWriteKiller killer(killAt.recordWrite);
            (void)build(gallery, folder, host);
            ::_exit(1); // the build ended before it was killed
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not killed in the build";
    }

    struct KillingHost : RecordingHost {
        int killAt = -1;
        int asked = 0;
        bool cancelRequested() override
        {
            if (asked++ == killAt)
                ::_exit(0);
            return false;
        }
    };

    class RecordWriteKiller : public files::DiskStepObserver {
    public:
        explicit RecordWriteKiller(int killAt) : m_killAt(killAt), m_before(watchDiskSteps(this)) {}
        ~RecordWriteKiller() override { files::watchDiskSteps(m_before); }
        RecordWriteKiller(const RecordWriteKiller&) = delete;
        RecordWriteKiller& operator=(const RecordWriteKiller&) = delete;
        void onDiskStep(files::DiskStep step, const std::string& path) override
        {
            if (step == files::DiskStep::Write &&
                path.find(kBuildRecordName) != std::string::npos && m_written++ == m_killAt)
                ::_exit(0);
        }

    private:
        int m_killAt;
        int m_written = 0;
        files::DiskStepObserver* m_before;
    };

    TempFolder temp;
    Gallery start;
};

// On sshfs or exfat-fuse the change time follows the modification time: a
// photo rewritten in place with its size and time kept (an orientation tag
// changed with exiftool -P) shows its old stamp, so the rebuild must read it
// and make its view picture again.
TEST_F(IncrementalBuildTest, OnAFuseFileSystemASourceRewrittenInPlaceIsMadeAgain)
{
    pf::testing::ExfatFuseMount mount(temp.path());
    if (!mount.problem().empty())
        GTEST_SKIP() << mount.problem();
    const std::string source = mount.folder() + "c.bmp";
    // Both times an hour back, as "touch -d" sets them (exfat-fuse ignores a
    // change of the modification time alone), so that the stamp would count
    // as settled.
    const auto setTimesBack = [&source] {
        const timespec earlier{::time(nullptr) / 60 * 60 - 3600, 0};
        const timespec times[2] = {earlier, earlier};
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    };
    testing::writeFile(source, testing::bmpFile(testing::samplePicture(40, 30, 3)));
    setTimesBack();
    GallerySettings settings = start.settings;
    settings.outputFolder = temp / "galerie/";
    settings.includeRawData = false;
    RecordingHost first;
    ASSERT_EQ(buildGallery(settings, pictureListFromFiles({source}), first).picturesMade, 1);

    testing::writeFile(source, testing::bmpFile(testing::samplePicture(40, 30, 33)));
    setTimesBack();
    RecordingHost again;
    const BuildReport report = buildGallery(settings, pictureListFromFiles({source}), again);
    EXPECT_EQ(report.picturesMade, 1) << "the stale view picture was kept";
}

// A rebuild after each change gives byte for byte what a fresh build of the
// changed gallery gives, and makes only the pictures it must. It never
// writes into a file it replaces: a hard-link snapshot taken before it
// keeps every byte.
TEST_F(IncrementalBuildTest, RebuildEqualsAFreshBuildAfterEachChange)
{
    struct Case {
        const char* reason;
        std::function<void(Gallery&, const std::string& folder)> change;
        int made; // pictures the rebuild makes (the progress counts these)
        bool full = false;
    };
    const auto sameSizeAndTime = [this](const std::string& name, int seed) {
        // Another picture of the same size in the same format: the same
        // number of bytes; the time is put back as "touch -r" would.
        const std::string path = temp / ("quelle/" + name);
        const auto time = fs::last_write_time(path);
        write(name, testing::bmpFile(testing::samplePicture(40, 30, seed)));
        fs::last_write_time(path, time);
    };
    // The gallery with one more picture in front, so that every earlier one
    // moves; with Made::All its pictures are made anew (another quality).
    enum class Made { New, All };
    const auto morePictures = [](const Gallery& g, Made made) {
        Gallery more = g;
        more.sources.insert(more.sources.begin(), "e.jpg");
        if (made == Made::All)
            more.settings.quality = 2;
        return more;
    };
    const Case cases[] = {
        {"nothing changed", [](Gallery&, const std::string&) {}, 0},
        {"a picture added at the end",
         [](Gallery& g, const std::string&) { g.sources.push_back("e.jpg"); }, 1},
        {"a picture added in front: every number moves",
         [](Gallery& g, const std::string&) { g.sources.insert(g.sources.begin(), "e.jpg"); }, 1},
        {"a picture removed from the middle",
         [](Gallery& g, const std::string&) { g.sources.erase(g.sources.begin() + 1); }, 0},
        {"the order reversed",
         [](Gallery& g, const std::string&) { std::reverse(g.sources.begin(), g.sources.end()); },
         0},
        {"the same picture twice: the second is made",
         [](Gallery& g, const std::string&) { g.sources.push_back("a.jpg"); }, 1},
        {"a picture turned",
         [this](Gallery&, const std::string&) {
             ASSERT_TRUE(turnPictureFile(temp / "quelle/d.jpg", 90));
         },
         1},
        {"new content with the same size and time",
         [&](Gallery&, const std::string&) { sameSizeAndTime("c.bmp", 33); }, 1},
        {"a source replaced by another file of the same size and times",
         [this](Gallery&, const std::string&) {
             // As a copy that keeps times, renamed into place: another inode.
             const std::string path = temp / "quelle/c.bmp";
             const std::string other = temp / "anders.bmp";
             testing::writeFile(other, testing::bmpFile(testing::samplePicture(40, 30, 34)));
             fs::last_write_time(other, fs::last_write_time(path));
             fs::rename(other, path);
         },
         1},
        {"a view picture changed on disk, its size and time set back",
         [](Gallery&, const std::string& folder) {
             const std::string path = folder + "bilder/img2.jpg";
             const auto time = fs::last_write_time(path);
             std::vector<std::uint8_t> bytes = testing::readFile(path);
             bytes[bytes.size() / 2] ^= 0x55;
             testing::writeFile(path, bytes);
             fs::last_write_time(path, time);
         },
         1},
        {"a source that became unreadable",
         [this](Gallery&, const std::string&) {
             write("b.png", {'n', 'o'});
         },
         1},
        {"a view picture changed on disk since",
         [](Gallery&, const std::string& folder) {
             testing::writeFile(folder + "bilder/img2.jpg", {1, 2, 3});
         },
         1},
        {"a thumbnail replaced by a link to an equal file",
         [](Gallery&, const std::string& folder) {
             const std::string elsewhere = folder + "../elsewhere.jpg";
             fs::copy_file(folder + "bilder/imgklein1.jpg", elsewhere);
             fs::remove(folder + "bilder/imgklein1.jpg");
             fs::create_symlink(elsewhere, folder + "bilder/imgklein1.jpg");
         },
         1},
        {"view size", [](Gallery& g, const std::string&) { g.settings.viewSize = ViewSize::W640; },
         4},
        {"thumbnail size",
         [](Gallery& g, const std::string&) { g.settings.thumbSize = ThumbSize::W80; }, 4},
        {"keep small pictures",
         [](Gallery& g, const std::string&) { g.settings.keepSmallPictures = false; }, 4},
        {"quality", [](Gallery& g, const std::string&) { g.settings.quality = 3; }, 4},
        {"quality and title: every picture and every page changes",
         [](Gallery& g, const std::string&) {
             g.settings.quality = 2;
             g.settings.title = "Neu";
         },
         4},
        {"title, colours, border, layout: pages only",
         [](Gallery& g, const std::string&) {
             g.settings.title = "Urlaub";
             g.settings.backgroundColour = "#FF0000";
             g.settings.borderWidth = 2;
             g.settings.columns = 3;
             g.settings.descriptionOnAllPages = true;
             g.settings.description = "Am See";
         },
         0},
        {"no copies of the sources any more",
         [](Gallery& g, const std::string&) { g.settings.includeRawData = false; }, 0},
        {"the record missing",
         [](Gallery&, const std::string& folder) { fs::remove(folder + ".pictureforge-record"); },
         4},
        {"a record of another version",
         [](Gallery&, const std::string& folder) {
             testing::writeFile(folder + ".pictureforge-record",
                                {'p', 'i', 'c', 't', 'u', 'r', 'e', 'f', 'o', 'r', 'g',
                                 'e', '-', 'r', 'e', 'c', 'o', 'r', 'd', ' ', '9', '\n'});
         },
         4},
        {"a full build asked for", [](Gallery&, const std::string&) {}, 4, true},
        {"a cancelled build of more pictures, then one of fewer",
         [&](Gallery& g, const std::string& folder) {
             RecordingHost cancelling;
             cancelling.cancelBeforePicture = 2;
             ASSERT_EQ(build(morePictures(g, Made::All), folder, cancelling).outcome,
                       BuildOutcome::Cancelled);
             g.sources = {"a.jpg", "b.png"};
         },
         2},
        {"a build killed before its first picture, its pictures moved, then one of fewer",
         [&](Gallery& g, const std::string& folder) {
             killedBuild(morePictures(g, Made::New), folder, {.cancelCheck = 0});
             g.sources = {"a.jpg", "b.png"};
         },
         0},
        {"a build killed as it first writes its record, then one of fewer",
         [&](Gallery& g, const std::string& folder) {
             killedBuild(morePictures(g, Made::New), folder, {.recordWrite = 0});
             g.sources = {"a.jpg", "b.png"};
         },
         0},
        {"a build killed among its pictures, then one of fewer",
         [&](Gallery& g, const std::string& folder) {
             killedBuild(morePictures(g, Made::All), folder, {.cancelCheck = 2});
             g.sources = {"a.jpg", "b.png"};
         },
         2},
        {"scratch files of a killed build's writes and moves",
         [](Gallery&, const std::string& folder) {
             testing::writeFile(folder + "bilder/" + files::scratchStem("img1.jpg") + "Ab12Cd",
                                {1, 2});
             testing::writeFile(folder + "html/" + files::scratchStem("vorsch0.html") + "moving",
                                {3});
             testing::writeFile(folder + "roh/" + files::scratchStem("a.jpg") + "x0x0x0", {4});
         },
         0},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string folder = temp / ("inkrementell" + std::to_string(round) + "/");
        const std::string fresh = temp / ("frisch" + std::to_string(round) + "/");
        ++round;
        Gallery gallery = start;
        RecordingHost first;
        ASSERT_NE(build(gallery, folder, first).outcome, BuildOutcome::Refused);

        c.change(gallery, folder);
        const std::string snapshot = temp / ("schnappschuss" + std::to_string(round));
        snapshotByHardLinks(folder, snapshot);
        const Tree beforeRebuild = treeOf(snapshot);
        RecordingHost again;
        const BuildReport report = build(gallery, folder, again, c.full);
        EXPECT_EQ(treeOf(snapshot), beforeRebuild) << "the snapshot changed with the gallery";
        // Nothing of the gallery's own is taken for the user's.
        EXPECT_EQ(report.keptFiles, std::vector<std::string>{});
        RecordingHost reference;
        (void)build(gallery, fresh, reference, true);

        EXPECT_EQ(again.callsStartingWith("begin "),
                  std::vector<std::string>{"begin " + std::to_string(c.made)});
        Tree rebuilt = treeOf(folder);
        Tree expected = treeOf(fresh);
        if (!gallery.settings.includeRawData) {
            // Copies of the sources that an earlier build made stay when
            // none are asked for, in any build over it (and its record names
            // them): not a matter of reuse.
            for (Tree* tree : {&rebuilt, &expected})
                std::erase_if(*tree, [](const auto& entry) {
                    return entry.first.starts_with("roh/") || entry.first == ".pictureforge-record";
                });
        }
        std::vector<std::string> differing;
        for (const auto& [path, bytes] : expected)
            if (!rebuilt.contains(path) || rebuilt.at(path) != bytes)
                differing.push_back(path);
        for (const auto& [path, bytes] : rebuilt)
            if (!expected.contains(path))
                differing.push_back(path + " (extra)");
        EXPECT_TRUE(differing.empty()) << ::testing::PrintToString(differing);

        // Put the sources back for the next case.
        write("b.png", testing::pngFile(testing::samplePicture(50, 70, 2)));
        write("c.bmp", testing::bmpFile(testing::samplePicture(40, 30, 3)));
        write("d.jpg", testing::jpegFile(testing::samplePicture(90, 60, 4)));
    }
}

// Unchanged pages, page-number pictures and fixed pictures are not written
// again: their times stay.
// The files a build opens for reading, from any thread.
class OpenLog : public files::DiskStepObserver {
public:
    OpenLog() : m_before(files::watchDiskSteps(this)) {}
    ~OpenLog() override { files::watchDiskSteps(m_before); }
    OpenLog(const OpenLog&) = delete;
    OpenLog& operator=(const OpenLog&) = delete;
    void onDiskStep(files::DiskStep step, const std::string& path) override
    {
        const std::lock_guard lock(m_mutex);
        if (step == files::DiskStep::Open)
            m_opened.push_back(path);
        else if (step == files::DiskStep::Write)
            m_written.push_back(path);
    }
    std::vector<std::string> written() const
    {
        const std::lock_guard lock(m_mutex);
        return m_written;
    }
    // The opened paths that contain part.
    std::vector<std::string> opened(std::string_view part) const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<std::string> found;
        for (const std::string& path : m_opened)
            if (path.find(part) != std::string::npos)
                found.push_back(path);
        return found;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_opened;
    std::vector<std::string> m_written;
    files::DiskStepObserver* m_before;
};

// A rebuild takes a source, view picture or thumbnail whose stamp (which
// file, its size, its times) is as recorded for what it held, without
// reading it. A record without stamps, as older builds wrote it, means
// reading once; the rebuild after that reads nothing again, and writes
// nothing: not even its record.
TEST_F(IncrementalBuildTest, AnUnchangedRebuildOpensNoPicture)
{
    // A stamp stands for a file's content only once its change time is a
    // second old (a later write in the same clock tick would keep it).
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); };
    const std::string folder = temp / "galerie/";
    // The copies read every source to take its position out; a plain copy
    // is not counted here.
    start.settings.keepLocation = true;
    RecordingHost first;
    settle();
    ASSERT_EQ(build(start, folder, first).outcome, BuildOutcome::Built);
    settle();
    const std::vector<std::uint8_t> record = testing::readFile(folder + ".pictureforge-record");
    testing::writeFile(folder + ".pictureforge-record", testing::withoutStamps(record));

    // Changes that keep a file's size and modification time: only the
    // change time (and for a replacement the inode) tells them.
    const auto setBack = [](const std::string& path, const std::vector<std::uint8_t>& bytes) {
        const auto time = fs::last_write_time(path);
        testing::writeFile(path, bytes);
        fs::last_write_time(path, time);
    };
    const auto changedSource = [&] {
        setBack(temp / "quelle/c.bmp", testing::bmpFile(testing::samplePicture(40, 30, 77)));
    };
    const auto replacedSource = [&] {
        const std::string path = temp / "quelle/c.bmp";
        testing::writeFile(temp / "anders.bmp",
                           testing::bmpFile(testing::samplePicture(40, 30, 78)));
        fs::last_write_time(temp / "anders.bmp", fs::last_write_time(path));
        fs::rename(temp / "anders.bmp", path);
    };
    const auto changedView = [&] {
        std::vector<std::uint8_t> bytes = testing::readFile(folder + "bilder/img1.jpg");
        bytes[bytes.size() / 2] ^= 0x55;
        setBack(folder + "bilder/img1.jpg", bytes);
    };
    struct Round {
        const char* what;
        std::function<void()> change;
        int made;
        // A changed one four times: its title read (the modern pages show
        // it), hashed, decoded, and copied into "roh".
        std::size_t sourcesOpened;
        std::size_t picturesOpened; // view pictures and thumbnails, and their 2x twins
    };
    const Round rounds[] = {
        {"a record without stamps: each source is read for its title, hashed and copied, each "
         "picture read once",
         {},
         0,
         12,
         16},
        {"then nothing is read", {}, 0, 0, 0},
        {"a source rewritten, its size and time set back", changedSource, 1, 4, 0},
        {"a source replaced by another file of the same size and times", replacedSource, 1, 4, 0},
        {"a view picture rewritten, its size and time set back", changedView, 1, 1, 1},
        {"and then nothing again", {}, 0, 0, 0},
    };
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.what);
        if (round.change) {
            round.change();
            settle();
        }
        RecordingHost again;
        const OpenLog log;
        ASSERT_EQ(build(start, folder, again).outcome, BuildOutcome::Built);
        EXPECT_EQ(again.callsStartingWith("begin "),
                  std::vector<std::string>{"begin " + std::to_string(round.made)});
        EXPECT_EQ(log.opened("/quelle/").size(), round.sourcesOpened)
            << ::testing::PrintToString(log.opened("/quelle/"));
        EXPECT_EQ(log.opened("/bilder/img").size(), round.picturesOpened)
            << ::testing::PrintToString(log.opened("/bilder/img"));
        if (!round.change && round.sourcesOpened == 0) {
            EXPECT_EQ(log.written(), std::vector<std::string>{});
        }
    }
}

TEST_F(IncrementalBuildTest, UnchangedFilesAreNotWrittenAgain)
{
    const std::string folder = temp / "galerie/";
    start.settings.includeRawData = false;           // copies of the sources are made each time
    start.settings.pageDesign = PageDesign::Classic; // its view pages do not show the title
    RecordingHost first;
    ASSERT_EQ(build(start, folder, first).outcome, BuildOutcome::Built);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    std::map<std::string, fs::file_time_type> times;
    for (const auto& [path, bytes] : treeOf(folder)) {
        fs::last_write_time(folder + path, old);
        times[path] = old;
    }
    Gallery changed = start;
    changed.settings.title = "Neu"; // the overview pages change, nothing else
    RecordingHost again;
    ASSERT_EQ(build(changed, folder, again).outcome, BuildOutcome::Built);
    std::vector<std::string> rewritten;
    for (const auto& [path, time] : times)
        if (fs::exists(folder + path) && fs::last_write_time(folder + path) != time)
            rewritten.push_back(path);
    std::sort(rewritten.begin(), rewritten.end());
    EXPECT_EQ(rewritten, (std::vector<std::string>{".pictureforge-record", "html/vorsch0.html",
                                                   "html/vorsch1.html", "index.html"}));
}

// A copy in "roh" the user replaced by a file of their own is theirs: a later
// build that no longer copies to that name keeps it and names it, however
// many builds later; a copy as the build wrote it goes.
TEST_F(IncrementalBuildTest, ACopyTheUserReplacedIsKeptAndNamed)
{
    struct Case {
        const char* reason;
        std::function<void(const std::string& folder)> afterFirstBuild;
        std::vector<Gallery> laterBuilds; // the last one's report is looked at
        std::vector<std::string> roh;     // what "roh" holds in the end
        bool replacedCopyKept;            // roh/b.png the user's, in keptFiles
    };
    const auto replace = [](const std::string& folder) {
        testing::writeFile(folder + "roh/b.png",
                           {'b', 'e', 'a', 'r', 'b', 'e', 'i', 't', 'e', 't'});
    };
    const auto replaceKeepingSize = [](const std::string& folder) {
        std::vector<std::uint8_t> bytes = testing::readFile(folder + "roh/b.png");
        bytes.back() ^= 0xFF;
        testing::writeFile(folder + "roh/b.png", bytes);
    };
    Gallery withoutB = start;
    withoutB.sources = {"a.jpg", "c.bmp"};
    Gallery noCopies = start;
    noCopies.settings.includeRawData = false;
    const Case cases[] = {
        {"a replaced copy whose picture left the list",
         replace,
         {withoutB},
         {"a.jpg", "b.png", "c.bmp"},
         true},
        {"the same with the size kept: the content tells",
         replaceKeepingSize,
         {withoutB},
         {"a.jpg", "b.png", "c.bmp"},
         true},
        {"an untouched copy whose picture left the list goes",
         [](const std::string&) {},
         {withoutB},
         {"a.jpg", "c.bmp"},
         false},
        {"a replaced copy, a build without copies, then its picture left the list",
         replace,
         {noCopies, withoutB},
         {"a.jpg", "b.png", "c.bmp"},
         true},
        {"a replaced copy whose picture stays is copied anew",
         replace,
         {start},
         {"a.jpg", "b.png", "c.bmp", "d.jpg"},
         false},
        {"a record of an older program knows no content: names are trusted",
         [&](const std::string& folder) {
             const std::string path = folder + std::string(kBuildRecordName);
             std::vector<std::uint8_t> text = testing::readFile(path);
             std::string lines(text.begin(), text.end()), kept;
             for (std::size_t at = 0; at < lines.size();) {
                 const std::size_t end = lines.find('\n', at) + 1;
                 if (lines.compare(at, 8, "content ") != 0)
                     kept += lines.substr(at, end - at);
                 at = end;
             }
             testing::writeFile(path, {kept.begin(), kept.end()});
             replace(folder);
         },
         {withoutB},
         {"a.jpg", "c.bmp"},
         false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string folder = temp / ("roh" + std::to_string(round++) + "/");
        RecordingHost first;
        ASSERT_EQ(build(start, folder, first).outcome, BuildOutcome::Built);
        c.afterFirstBuild(folder);
        const std::vector<std::uint8_t> replaced = testing::readFile(folder + "roh/b.png");
        BuildReport last;
        for (const Gallery& later : c.laterBuilds) {
            RecordingHost host;
            last = build(later, folder, host);
            ASSERT_EQ(last.outcome, BuildOutcome::Built);
        }
        std::vector<std::string> roh;
        for (const auto& entry : fs::directory_iterator(folder + "roh"))
            roh.push_back(entry.path().filename().string());
        std::sort(roh.begin(), roh.end());
        EXPECT_EQ(roh, c.roh);
        EXPECT_EQ(last.keptFiles, c.replacedCopyKept
                                      ? std::vector<std::string>{folder + "roh/b.png"}
                                      : std::vector<std::string>{});
        if (c.replacedCopyKept) {
            EXPECT_EQ(testing::readFile(folder + "roh/b.png"), replaced);
        }
    }
}

} // namespace
} // namespace pf::gallery
