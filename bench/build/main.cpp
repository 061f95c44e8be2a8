// Build speed and memory: a gallery made from a folder of 12-megapixel JPEGs
// (made here, half baseline and half progressive, or any folder given),
// beside two references run in the same invocation on the same pictures,
// making the same two sizes at the same quality on as many cores:
//
//   vipsthumbnail       once per picture and size
//   djpeg | cjpeg       decoding at the reduced DCT scale M/8 that still covers
//                       the size, encoding that without any resampling: the
//                       practical floor for this work
//
// Every measured run is a fresh process; its peak memory is its maximum
// resident set. The build is measured on all pictures and on half of them,
// to show that its memory does not grow with their number. Each figure is
// the best of several rounds (the machine may be shared).
//
// Usage: bench_build [--pictures N] [--folder DIR] [--work DIR] [--jobs N]
//                    [--rounds N] [--quality 0..10]

#include "PhotoLike.h"
#include "gallery/BuildGallery.h"
#include "imaging/Decode.h"
#include "imaging/JpegCodec.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace pf;

constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;
constexpr int kPhotoQuality = 9; // libjpeg 90, a camera's usual

struct Options {
    int pictures = 12;
    std::string folder;
    std::string work = (fs::temp_directory_path() / "pf-bench-build").string();
    int jobs = 0;
    int rounds = 3;
    int quality = 7;
};

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "bench_build: %s\n", message.c_str());
    std::exit(2);
}

// A build host that replaces an earlier gallery and opens nothing.
class QuietHost final : public gallery::BuildHost {
public:
    gallery::Answer askYesNo(gallery::Question question, std::string_view,
                             std::string_view) override
    {
        return question == gallery::Question::ReplaceOutput ? gallery::Answer::Yes
                                                            : gallery::Answer::No;
    }
    void showMessage(gallery::Notice, std::string_view title, std::string_view text) override
    {
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
                     static_cast<int>(text.size()), text.data());
    }
    void lockForm() override {}
    void restoreForm() override {}
    void beginPictures(int) override {}
    void pictureDone(int) override {}
    bool cancelRequested() override { return false; }
    gallery::UploadLogin uploadLogin() override { return {}; }
    void uploadStatus(std::string_view) override {}
    void uploadProgress(int) override {}
    void uploadFinished() override {}
    void openGallery(const std::string&) override {}
};

// The child process: builds a gallery of the first `count` pictures.
int childBuild(const std::string& folder, const std::string& output, int count, int jobs,
               int quality)
{
    gallery::PictureList list;
    list.sourceFolder = folder;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".jpg")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    names.resize(std::min<std::size_t>(names.size(), static_cast<std::size_t>(count)));
    for (const std::string& name : names)
        list.rows.push_back({name, "", "", ""});
    gallery::GallerySettings settings;
    settings.outputFolder = output;
    settings.quality = quality;
    QuietHost host;
    return gallery::buildGallery(settings, list, host, {jobs}) == gallery::BuildOutcome::Completed
               ? 0
               : 1;
}

struct Command {
    std::vector<std::vector<std::string>> stages; // a pipeline
    std::string output;                           // stdout of the last stage, or empty
};

struct Running {
    std::vector<pid_t> pids;
};

pid_t spawn(const std::vector<std::string>& arguments, int input, int output)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        die("cannot start " + arguments[0] + ": " + std::strerror(error));
    return pid;
}

Running start(const Command& command)
{
    Running running;
    int input = -1;
    for (std::size_t i = 0; i < command.stages.size(); ++i) {
        int pipeEnds[2] = {-1, -1};
        int output = -1;
        const bool last = i + 1 == command.stages.size();
        if (!last) {
            if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
                die("pipe failed");
            output = pipeEnds[1];
        } else if (!command.output.empty()) {
            output = ::open(command.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        }
        running.pids.push_back(spawn(command.stages[i], input, output));
        if (input >= 0)
            ::close(input);
        if (output >= 0)
            ::close(output);
        input = pipeEnds[0];
    }
    return running;
}

struct Measured {
    double seconds = 0;
    double peakMegabytes = 0; // the largest resident set of one process
};

// Runs the commands, `jobs` at a time, and measures the whole.
Measured runAll(const std::vector<Command>& commands, int jobs)
{
    Measured measured;
    const Clock::time_point begin = Clock::now();
    std::size_t next = 0;
    int inFlight = 0;
    std::vector<std::pair<pid_t, int>> owner; // pid -> command index
    std::vector<int> remaining(commands.size(), 0);
    bool failed = false;
    while (next < commands.size() || inFlight > 0) {
        while (inFlight < jobs && next < commands.size()) {
            const Running running = start(commands[next]);
            for (pid_t pid : running.pids)
                owner.emplace_back(pid, static_cast<int>(next));
            remaining[next] = static_cast<int>(running.pids.size());
            ++next;
            ++inFlight;
        }
        int status = 0;
        rusage usage{};
        const pid_t pid = ::wait4(-1, &status, 0, &usage);
        if (pid < 0)
            die("wait failed");
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failed = true;
        measured.peakMegabytes = std::max(measured.peakMegabytes, usage.ru_maxrss / 1024.0);
        for (const auto& [child, index] : owner) {
            if (child == pid && --remaining[static_cast<std::size_t>(index)] == 0)
                --inFlight;
        }
    }
    measured.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    if (failed)
        die("a measured command failed");
    return measured;
}

std::vector<std::string> makePictures(const Options& options)
{
    const std::string folder = options.work + "/pictures";
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < options.pictures; ++i) {
        const bool progressive = i % 2 == 1;
        char name[64];
        std::snprintf(name, sizeof name, "photo%03d-%s.jpg", i,
                      progressive ? "progressive" : "baseline");
        const std::string path = folder + "/" + name;
        paths.push_back(path);
        if (fs::exists(path))
            continue;
        std::fprintf(stderr, "making %s\n", name);
        const imaging::Image photo =
            bench::photoLike(kPhotoWidth, kPhotoHeight, static_cast<std::uint32_t>(i));
        const std::string baseline = progressive ? path + ".baseline" : path;
        if (!imaging::writeJpegFile(baseline, photo, kPhotoQuality))
            die("cannot write " + baseline);
        if (progressive) {
            Command command{
                {{"jpegtran", "-copy", "all", "-progressive", "-outfile", path, baseline}}, {}};
            (void)runAll({command}, 1);
            fs::remove(baseline);
        }
    }
    // Pictures of an earlier, larger set are left out of this run.
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (std::find(paths.begin(), paths.end(), entry.path().string()) == paths.end())
            fs::remove(entry.path());
    }
    return paths;
}

std::vector<std::string> picturesOf(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".jpg")
            paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    if (paths.empty())
        die("no *.jpg pictures in " + folder);
    return paths;
}

Options parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            die("missing value after " + option);
        const std::string value = argv[++i];
        if (option == "--pictures")
            options.pictures = std::max(2, std::atoi(value.c_str()));
        else if (option == "--folder")
            options.folder = value;
        else if (option == "--work")
            options.work = value;
        else if (option == "--jobs")
            options.jobs = std::atoi(value.c_str());
        else if (option == "--rounds")
            options.rounds = std::max(1, std::atoi(value.c_str()));
        else if (option == "--quality")
            options.quality = std::clamp(std::atoi(value.c_str()), 0, 10);
        else
            die("unknown option " + option);
    }
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 7 && std::string(argv[1]) == "--child-build")
        return childBuild(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]),
                          std::atoi(argv[6]));

    const Options options = parse(argc, argv);
    const int jobs = gallery::buildJobs({options.jobs});
    const std::vector<std::string> pictures =
        options.folder.empty() ? makePictures(options) : picturesOf(options.folder);
    const std::string folder = fs::path(pictures.front()).parent_path().string() + "/";
    const int count = static_cast<int>(pictures.size());
    const gallery::GallerySettings defaults;
    const int viewWidth = gallery::viewWidth(defaults.viewSize);
    const int thumbWidth = gallery::thumbWidth(defaults.thumbSize);
    const std::string quality = std::to_string(options.quality * 10);

    std::uintmax_t bytes = 0;
    int progressive = 0;
    for (const std::string& path : pictures) {
        bytes += fs::file_size(path);
        std::ifstream in(path, std::ios::binary);
        std::vector<char> start(65536);
        in.read(start.data(), static_cast<std::streamsize>(start.size()));
        for (std::streamsize i = 0; i + 1 < in.gcount(); ++i) {
            if (static_cast<unsigned char>(start[static_cast<std::size_t>(i)]) == 0xFF &&
                static_cast<unsigned char>(start[static_cast<std::size_t>(i) + 1]) == 0xC2) {
                ++progressive;
                break;
            }
        }
    }
    const Result<imaging::ImageSize> first = imaging::probeImageSize(pictures.front());
    std::printf("pictures: %d JPEG (%d progressive), first %dx%d, %.1f MB in all\n", count,
                progressive, first ? first->width : 0, first ? first->height : 0, bytes / 1e6);
    double load[1] = {0};
    if (::getloadavg(load, 1) == 1)
        std::printf("load average at start: %.2f (other work on the machine slows every run)\n",
                    load[0]);
    std::printf("making: view pictures %d wide and thumbnails %d wide at quality %d (libjpeg %s), "
                "%d at a time, best of %d rounds\n\n",
                viewWidth, thumbWidth, options.quality, quality.c_str(), jobs, options.rounds);

    const std::string self = fs::canonical("/proc/self/exe").string();
    const auto ours = [&](int pictureCount) {
        const std::string output = options.work + "/gallery/";
        return runAll(
            {Command{{{self, "--child-build", folder, output, std::to_string(pictureCount),
                       std::to_string(jobs), std::to_string(options.quality)}},
                     {}}},
            1);
    };

    const std::string referenceFolder = options.work + "/reference";
    fs::remove_all(referenceFolder);
    fs::create_directories(referenceFolder);
    std::vector<Command> vips, floor;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Result<imaging::ImageSize> size = imaging::probeImageSize(pictures[i]);
        if (!size)
            die(pictures[i] + ": " + size.error());
        for (const int width : {viewWidth, thumbWidth}) {
            const std::string stem =
                referenceFolder + "/" + std::to_string(i) + "-" + std::to_string(width);
            vips.push_back({{{"vipsthumbnail", pictures[i], "--size", std::to_string(width) + "x",
                              "-o", stem + "-vips.jpg[Q=" + quality + "]"}},
                            {}});
            const int height = static_cast<int>(
                std::lround(static_cast<double>(size->height) * width / size->width));
            const int eighths = imaging::jpegScaleFor(*size, {width, height});
            floor.push_back({{{"djpeg", "-scale", std::to_string(eighths) + "/8", pictures[i]},
                              {"cjpeg", "-quality", quality, "-outfile", stem + "-floor.jpg"}},
                             {}});
        }
    }
    // The rounds interleave the four runs, so a load that comes and goes on
    // a shared machine falls on all of them alike.
    Measured build{1e30, 0}, half{1e30, 0}, vipsTime{1e30, 0}, floorTime{1e30, 0};
    const auto keepBest = [](Measured& kept, const Measured& one) {
        kept.seconds = std::min(kept.seconds, one.seconds);
        kept.peakMegabytes = std::max(kept.peakMegabytes, one.peakMegabytes);
    };
    for (int round = 0; round < options.rounds; ++round) {
        keepBest(build, ours(count));
        keepBest(half, ours(count / 2));
        keepBest(floorTime, runAll(floor, jobs));
        keepBest(vipsTime, runAll(vips, jobs));
    }

    const auto perPicture = [&](const Measured& measured, int pictureCount) {
        return measured.seconds / pictureCount;
    };
    std::printf("%-34s %8.4f s/picture   peak %6.1f MB (%d pictures: %.1f MB)\n",
                "pictureforge buildGallery", perPicture(build, count), build.peakMegabytes,
                count / 2, half.peakMegabytes);
    std::printf("%-34s %8.4f s/picture   peak %6.1f MB per process\n",
                "djpeg -scale M/8 | cjpeg (floor)", perPicture(floorTime, count),
                floorTime.peakMegabytes);
    std::printf("%-34s %8.4f s/picture   peak %6.1f MB per process\n", "vipsthumbnail",
                perPicture(vipsTime, count), vipsTime.peakMegabytes);
    const double toFloor = build.seconds / floorTime.seconds;
    const double toVips = build.seconds / vipsTime.seconds;
    std::printf("\nbuild / floor:          %.2f (goal at most 1.15) %s\n", toFloor,
                toFloor <= 1.15 ? "met" : "MISSED");
    std::printf("build / vipsthumbnail:  %.2f (goal at most 0.50) %s\n", toVips,
                toVips <= 0.5 ? "met" : "MISSED");
    std::printf("peak memory:            %.1f MB (goal under 200 MB, flat: %.1f MB with half) %s\n",
                build.peakMegabytes, half.peakMegabytes,
                build.peakMegabytes < 200 && build.peakMegabytes <= half.peakMegabytes * 1.1 + 2
                    ? "met"
                    : "MISSED");
    return 0;
}
