// Build speed and memory, beside three references run in the same invocation
// on the same pictures, making the same two sizes at the same quality on as
// many cores:
//
//   Pillow (draft)      pillow-reference.py: shrink on load, box filter, one
//                       process per core with the pictures shared out
//   vipsthumbnail       once per picture and size
//   djpeg | cjpeg       decoding at the reduced DCT scale M/8 that still covers
//                       the size, encoding that without any resampling
//
// The sets of pictures: 12-megapixel photo-like JPEGs made here (half of them
// progressive), or any folder given; with --corpus DIR (made by
// bench/build/make-corpus.sh) also real photographs as shipped, and the large
// ones (decoded at 1/8) as baseline and as progressive twins.
//
// Every measured run is a fresh process; its peak memory is its maximum
// resident set. The rounds alternate the four tools, so a load that comes and
// goes on a shared machine falls on all of them alike; each time is the
// median of the rounds, each peak the largest.
//
// Then what real photos' metadata costs: the first set against twins of its
// pictures that store the same picture turned a quarter back with EXIF
// orientation 6 and embed an Adobe RGB profile (colord's AdobeRGB1998.icc),
// so that both sets show the same picture at the same sizes; our build alone,
// the rounds alternating, against the goal of at most 5% more.
//
// Then the page designs: the real photos (else the first set) built in the
// classic design and in the modern one (2x pictures included), each a fresh
// process, the rounds alternating, against the goals of at most 1.35 x the
// classic build's time and a peak under 150 MiB. The sets above are built in
// the classic design, which makes the two sizes the references make.
//
// Then the rebuild: a gallery of the first set built from nothing, built again
// unchanged, and again after one picture was turned (the sources are hard
// links, so the turn replaces the link, never the original), each a fresh
// process, against the goals of at most 0.1 x the first build unchanged and
// at most that plus one picture's time after one change. Last, that
// unchanged rebuild once more from a cold page cache (ColdRebuild.h; as root).
// With --only rebuild, the rebuild alone (of --folder, or of the corpus's
// photos, or of generated pictures).
//
// With --scale SIZES (such as 1000,10000,100000) only the build at scale
// instead: galleries of that many small generated pictures (Scale.h).
//
// Usage: bench_build [--pictures N] [--folder DIR] [--corpus DIR] [--work DIR]
//                    [--jobs N] [--rounds N] [--quality 0..10] [--only tags|rebuild]
//                    [--scale N,N,...]

#include "ColdRebuild.h"
#include "FolderBuild.h"
#include "PhotoLike.h"
#include "Scale.h"
#include "SlowDisk.h"
#include "gallery/BuildGallery.h"
#include "gallery/PictureSizes.h"
#include "gallery/TurnPictureFile.h"
#include "imaging/Decode.h"
#include "imaging/jpeg/JpegCodec.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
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
    std::string corpus;
    int rounds = 3;
    int quality = 7;
    bool tagsOnly = false;    // --only tags: the cost of orientation and colour alone
    bool rebuildOnly = false; // --only rebuild: the rebuild alone
    std::vector<int> scale;   // --scale: the sizes of the build at scale
};

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "bench_build: %s\n", message.c_str());
    std::exit(2);
}

// The child process: builds a gallery of the first `count` pictures, every
// file anew (full) or reusing what the earlier build there left.
int childBuild(const std::string& folder, const std::string& output, int count, int jobs,
               int quality, bool full = true,
               std::optional<gallery::PageDesign> design = gallery::PageDesign::Classic)
{
    return bench::buildFolderGallery(folder, output, static_cast<std::size_t>(count), jobs, quality,
                                     full, design);
}

struct Command {
    std::vector<std::vector<std::string>> stages; // a pipeline
    std::string output;                           // stdout of the last stage, or empty
    bool quiet = false;                           // its warnings go to /dev/null
};

struct Running {
    std::vector<pid_t> pids;
};

pid_t spawn(const std::vector<std::string>& arguments, int input, int output, bool quiet)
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
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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
        running.pids.push_back(spawn(command.stages[i], input, output, command.quiet));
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
    // Processor time of all the processes (user and system): other work on
    // a shared machine stretches it far less than the wall-clock time.
    double cpuSeconds = 0;
    std::uint64_t bytesRead = 0; // from disk by all the processes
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
        measured.cpuSeconds += usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                               usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
        measured.bytesRead += static_cast<std::uint64_t>(usage.ru_inblock) * 512;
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
        // In a process of its own: a large resident set here would show in
        // the peak of every process this one starts.
        const std::string baseline = progressive ? path + ".baseline" : path;
        (void)runAll({Command{{{fs::canonical("/proc/self/exe").string(), "--child-make", baseline,
                                std::to_string(i)}},
                              {}}},
                     1);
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
        else if (option == "--corpus")
            options.corpus = value;
        else if (option == "--work")
            options.work = value;
        else if (option == "--jobs")
            options.jobs = std::atoi(value.c_str());
        else if (option == "--rounds")
            options.rounds = std::max(1, std::atoi(value.c_str()));
        else if (option == "--scale") {
            for (std::size_t at = 0; at < value.size();) {
                const std::size_t comma = std::min(value.find(',', at), value.size());
                options.scale.push_back(
                    std::max(1, std::atoi(value.substr(at, comma - at).c_str())));
                at = comma + 1;
            }
        } else if (option == "--only" && value == "tags")
            options.tagsOnly = true;
        else if (option == "--only" && value == "rebuild")
            options.rebuildOnly = true;
        else if (option == "--quality")
            options.quality = std::clamp(std::atoi(value.c_str()), 0, 10);
        else
            die("unknown option " + option);
    }
    return options;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One tool's figures over the rounds.
struct Timed {
    std::vector<double> seconds;
    double peakMegabytes = 0;
    void add(const Measured& measured)
    {
        seconds.push_back(measured.seconds);
        peakMegabytes = std::max(peakMegabytes, measured.peakMegabytes);
    }
    double time() const { return median(seconds); }
};

struct SetResult {
    std::string name;
    std::string folder;
    std::string gallery;
    int count = 0;
    Timed ours, pillow, vips, djpeg;
};

// Every file of a gallery's two folders (pictures and pages, not the build's
// record of its sources), by path, in one 64-bit FNV-1a digest: equal
// galleries give equal digests.
std::uint64_t galleryDigest(const std::string& folder)
{
    std::vector<std::string> files;
    for (const char* part : {"bilder", "html"}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder + "/" + part)) {
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), folder).string());
        }
    }
    std::sort(files.begin(), files.end());
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto mix = [&](const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= static_cast<unsigned char>(data[i]);
            hash *= 0x100000001b3ull;
        }
    };
    for (const std::string& file : files) {
        mix(file.data(), file.size() + 1);
        std::ifstream in(folder + "/" + file, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        mix(content.data(), content.size());
    }
    return hash;
}

SetResult measureSet(const std::string& name, const std::string& folder, const Options& options,
                     int jobs)
{
    const std::vector<std::string> pictures = picturesOf(folder);
    const gallery::GallerySettings defaults;
    const std::string quality = std::to_string(options.quality * 10);
    const std::string work = options.work + "/" + name;
    SetResult result;
    result.name = name;
    result.folder = folder;
    result.gallery = work + "/gallery/";
    result.count = static_cast<int>(pictures.size());

    std::uintmax_t bytes = 0;
    int progressive = 0, eighth = 0;
    double smallest = 1e30, largest = 0;
    const std::string referenceFolder = work + "/reference";
    fs::remove_all(referenceFolder);
    fs::create_directories(referenceFolder);
    std::vector<Command> vips, djpeg;
    std::vector<std::vector<std::string>> pillowArguments(static_cast<std::size_t>(jobs));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string& path = pictures[i];
        bytes += fs::file_size(path);
        const Result<imaging::ImageSize> size = imaging::probeImageSize(path);
        if (!size)
            die(path + ": " + size.error());
        const double megapixels = size->width * static_cast<double>(size->height) / 1e6;
        smallest = std::min(smallest, megapixels);
        largest = std::max(largest, megapixels);
        std::ifstream in(path, std::ios::binary);
        std::vector<char> start(65536);
        in.read(start.data(), static_cast<std::streamsize>(start.size()));
        for (std::streamsize at = 0; at + 1 < in.gcount(); ++at) {
            if (static_cast<unsigned char>(start[static_cast<std::size_t>(at)]) == 0xFF &&
                static_cast<unsigned char>(start[static_cast<std::size_t>(at) + 1]) == 0xC2) {
                ++progressive;
                break;
            }
        }
        const gallery::PictureSizes sizes =
            gallery::computePictureSizes({size->width, size->height}, defaults.viewSize,
                                         defaults.thumbSize, defaults.keepSmallPictures);
        if (imaging::jpegScaleFor(*size, {sizes.view.width, sizes.view.height}) == 1)
            ++eighth;
        auto& share = pillowArguments[i % pillowArguments.size()];
        share.insert(share.end(),
                     {path, std::to_string(sizes.view.width), std::to_string(sizes.view.height),
                      std::to_string(sizes.thumbnail.width),
                      std::to_string(sizes.thumbnail.height)});
        for (const gallery::PixelSize target : {sizes.view, sizes.thumbnail}) {
            const std::string stem =
                referenceFolder + "/" + std::to_string(i) + "-" + std::to_string(target.width);
            vips.push_back({{{"vipsthumbnail", path, "--size", std::to_string(target.width) + "x",
                              "-o", stem + "-vips.jpg[Q=" + quality + "]"}},
                            {},
                            true});
            const int eighths = imaging::jpegScaleFor(*size, {target.width, target.height});
            djpeg.push_back({{{"djpeg", "-scale", std::to_string(eighths) + "/8", path},
                              {"cjpeg", "-quality", quality, "-outfile", stem + "-djpeg.jpg"}},
                             {}});
        }
    }
    std::vector<Command> pillow;
    for (std::size_t i = 0; i < pillowArguments.size(); ++i) {
        if (pillowArguments[i].empty())
            continue;
        const std::string output = referenceFolder + "/pillow" + std::to_string(i);
        fs::create_directories(output);
        std::vector<std::string> stage = {
            "/usr/bin/python3", PF_BENCH_BUILD_FOLDER "/pillow-reference.py", quality, output};
        stage.insert(stage.end(), pillowArguments[i].begin(), pillowArguments[i].end());
        pillow.push_back({{stage}, {}});
    }

    std::printf("== %s: %d JPEG (%d progressive, %d decoded at 1/8), %.1f to %.1f MP, %.1f MB\n",
                name.c_str(), result.count, progressive, eighth, smallest, largest, bytes / 1e6);
    std::fflush(stdout);
    const std::string self = fs::canonical("/proc/self/exe").string();
    const Command build{
        {{self, "--child-build", folder + "/", result.gallery, std::to_string(result.count),
          std::to_string(jobs), std::to_string(options.quality)}},
        {}};
    for (int round = 0; round < options.rounds; ++round) {
        result.ours.add(runAll({build}, 1));
        result.pillow.add(runAll(pillow, jobs));
        result.djpeg.add(runAll(djpeg, jobs));
        result.vips.add(runAll(vips, jobs));
    }
    const auto line = [&](const char* tool, const Timed& timed, const char* peak) {
        std::printf("  %-28s %8.4f s/picture   peak %6.1f MiB %s\n", tool,
                    timed.time() / result.count, timed.peakMegabytes, peak);
    };
    line("pictureforge build", result.ours, "(whole build)");
    line("Pillow (draft)", result.pillow, "per process");
    line("djpeg -scale M/8 | cjpeg", result.djpeg, "per process");
    line("vipsthumbnail", result.vips, "per process");
    std::printf("  build / Pillow %.2f, / djpeg pipeline %.2f, / vipsthumbnail %.2f; gallery "
                "digest %016llx\n",
                result.ours.time() / result.pillow.time(), result.ours.time() / result.djpeg.time(),
                result.ours.time() / result.vips.time(),
                static_cast<unsigned long long>(galleryDigest(result.gallery)));
    std::fflush(stdout);
    return result;
}

// The EXIF segment payload of a little-endian TIFF block whose IFD0 holds
// the orientation alone.
std::vector<std::uint8_t> exifWithOrientation(int orientation)
{
    return {'E',
            'x',
            'i',
            'f',
            0,
            0, // identifier
            'I',
            'I',
            42,
            0,
            8,
            0,
            0,
            0, // TIFF header, IFD0 at 8
            1,
            0, // one entry
            0x12,
            0x01,
            3,
            0,
            1,
            0,
            0,
            0, // Orientation, SHORT, count 1
            static_cast<std::uint8_t>(orientation),
            0,
            0,
            0,
            0,
            0,
            0,
            0}; // no next IFD
}

// A copy of jpeg with the segments inserted behind its JFIF header.
std::vector<std::uint8_t>
withSegments(const std::vector<std::uint8_t>& jpeg,
             const std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>>& segments)
{
    std::size_t at = 2;
    if (jpeg.size() > 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0)
        at = 4 + (std::size_t{jpeg[4]} << 8 | jpeg[5]);
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<long>(at));
    for (const auto& [marker, payload] : segments) {
        const std::size_t length = payload.size() + 2;
        out.insert(out.end(), {0xFF, marker, static_cast<std::uint8_t>(length >> 8),
                               static_cast<std::uint8_t>(length & 0xFF)});
        out.insert(out.end(), payload.begin(), payload.end());
    }
    out.insert(out.end(), jpeg.begin() + static_cast<long>(at), jpeg.end());
    return out;
}

std::vector<std::uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void verdict(const char* what, double value, double goal, const char* unit = "")
{
    std::printf("  %-58s %6.2f%s (goal at most %.2f%s) %s\n", what, value, unit, goal, unit,
                value <= goal ? "met" : "MISSED");
}

// The set against its tagged twins (see the top of this file), and against
// twins with only the orientation or only the profile, to tell the two
// costs apart. Prints the times and the relative costs; returns that of
// both, or a negative number when the profile is missing.
double measureTagCost(const SetResult& set, const Options& options, int jobs)
{
    const char* const kProfile = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
    if (!fs::exists(kProfile)) {
        std::printf("\n== orientation and colour: %s is missing (colord-data), not measured\n",
                    kProfile);
        return -1;
    }
    const std::vector<std::uint8_t> profile = readAll(kProfile);
    std::vector<std::uint8_t> icc = {'I', 'C', 'C', '_', 'P', 'R', 'O',
                                     'F', 'I', 'L', 'E', 0,   1,   1};
    icc.insert(icc.end(), profile.begin(), profile.end());
    const std::string work = options.work + "/tagged-" + set.name;
    struct Variant {
        const char* name;
        bool turned;   // stored a quarter turn back with orientation 6
        bool profiled; // with the Adobe RGB profile
        std::string folder;
        Timed wall;
        std::vector<double> cpu;
    };
    std::vector<Variant> variants = {
        {"no tag, no profile", false, false, set.folder, {}, {}},
        {"orientation 6", true, false, work + "/turned", {}, {}},
        {"Adobe RGB profile", false, true, work + "/profiled", {}, {}},
        {"orientation 6 + Adobe RGB", true, true, work + "/both", {}, {}}};
    fs::remove_all(work);
    for (const Variant& variant : variants) {
        if (!variant.turned && !variant.profiled)
            continue;
        fs::create_directories(variant.folder);
        for (const std::string& picture : picturesOf(set.folder)) {
            const std::string twin = variant.folder + "/" + fs::path(picture).filename().string();
            std::vector<std::uint8_t> stored = readAll(picture);
            if (variant.turned) {
                bool progressive = false;
                for (std::size_t at = 0; at + 1 < std::min<std::size_t>(stored.size(), 65536); ++at)
                    progressive = progressive || (stored[at] == 0xFF && stored[at + 1] == 0xC2);
                // Orientation 6 shows it as the original.
                std::vector<std::string> jpegtran = {"jpegtran", "-copy", "none", "-rotate", "270"};
                if (progressive)
                    jpegtran.push_back("-progressive");
                jpegtran.insert(jpegtran.end(), {"-outfile", twin + ".stored", picture});
                (void)runAll({Command{{jpegtran}, {}}}, 1);
                stored = readAll(twin + ".stored");
                fs::remove(twin + ".stored");
            }
            std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> segments;
            if (variant.turned)
                segments.emplace_back(0xE1, exifWithOrientation(6));
            if (variant.profiled)
                segments.emplace_back(0xE2, icc);
            const std::vector<std::uint8_t> tagged = withSegments(stored, segments);
            std::ofstream(twin, std::ios::binary)
                .write(reinterpret_cast<const char*>(tagged.data()),
                       static_cast<std::streamsize>(tagged.size()));
        }
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    // More rounds than the references get: the difference sought is small.
    const int rounds = std::max(5, options.rounds * 2);
    for (int round = 0; round < rounds; ++round) {
        for (Variant& variant : variants) {
            const Measured measured =
                runAll({Command{{{self, "--child-build", variant.folder + "/", work + "/gallery/",
                                  std::to_string(set.count), std::to_string(jobs),
                                  std::to_string(options.quality)}},
                                {}}},
                       1);
            variant.wall.add(measured);
            variant.cpu.push_back(measured.cpuSeconds);
        }
    }
    // The costs go by processor time, which other work on a loaded machine
    // disturbs least; the wall-clock times are printed beside it.
    std::printf("\n== orientation and colour: %s (%d pictures) against twins stored turned with "
                "orientation 6 and/or with an Adobe RGB profile, median of %d rounds\n",
                set.name.c_str(), set.count, rounds);
    const Variant& plain = variants.front();
    for (const Variant& variant : variants) {
        std::printf("  %-28s %7.4f s/picture processor (%+5.1f %%), %7.4f s/picture wall clock "
                    "(%+5.1f %%)\n",
                    variant.name, median(variant.cpu) / set.count,
                    (median(variant.cpu) / median(plain.cpu) - 1) * 100,
                    variant.wall.time() / set.count,
                    (variant.wall.time() / plain.wall.time() - 1) * 100);
    }
    fs::remove_all(work);
    return median(variants.back().cpu) / median(plain.cpu) - 1;
}

// The set built fresh in each page design, the rounds alternating. Prints
// the times and peaks; returns modern / classic time and the modern peak.
struct DesignCost {
    double ratio = 0;
    double modernPeak = 0;
};
DesignCost measureDesigns(const SetResult& set, const Options& options, int jobs)
{
    const std::string work = options.work + "/designs-" + set.name;
    const std::string self = fs::canonical("/proc/self/exe").string();
    Timed classic, modern;
    for (int round = 0; round < options.rounds; ++round) {
        for (const char* design : {"classic", "modern"}) {
            const std::string gallery = work + "/" + design + "/";
            fs::remove_all(gallery);
            const Command build{
                {{self, "--child-design", set.folder + "/", gallery, std::to_string(set.count),
                  std::to_string(jobs), std::to_string(options.quality), design}},
                {}};
            (std::string(design) == "classic" ? classic : modern).add(runAll({build}, 1));
        }
    }
    std::printf("\n== page designs on %s (%d pictures), median of %d rounds\n", set.name.c_str(),
                set.count, options.rounds);
    std::printf("  %-44s %8.4f s/picture   peak %6.1f MiB\n", "classic (1x pictures)",
                classic.time() / set.count, classic.peakMegabytes);
    std::printf("  %-44s %8.4f s/picture   peak %6.1f MiB\n", "modern (1x and 2x pictures)",
                modern.time() / set.count, modern.peakMegabytes);
    fs::remove_all(work);
    return {modern.time() / classic.time(), modern.peakMegabytes};
}

// The same cold rebuild with the sources and the gallery on a disk that
// reads 100 MB/s, as the external disks photo libraries live on: this
// machine's own disk reads the whole set in a few tens of milliseconds,
// less than starting the program costs.
template <typename Measure, typename Run>
void measureOnSlowDisk(const std::string& sources, const std::string& work, int count,
                       const std::function<void()>& warm, Measure measure, Run run)
{
    constexpr std::uint64_t kExternalDiskBytesPerSecond = 100'000'000;
    std::uint64_t bytes = 0;
    for (const std::string& picture : picturesOf(sources))
        bytes += fs::file_size(picture);
    bench::SlowDisk disk(work, bytes * 3 + (std::uint64_t{128} << 20), kExternalDiskBytesPerSecond);
    if (!disk.usable()) {
        std::printf(
            "\n== unchanged rebuild from a disk read at 100 MB/s\n  skipped: a slow disk %s\n",
            disk.reason().c_str());
        return;
    }
    const std::string slowSources = disk.folder() + "sources/";
    const std::string slowGallery = disk.folder() + "gallery/";
    fs::create_directories(slowSources);
    for (const std::string& picture : picturesOf(sources))
        fs::copy_file(picture, slowSources + fs::path(picture).filename().string());
    (void)run(slowSources, slowGallery, count);
    // The stamps are recorded once the sources' change times are a second old.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    (void)run(slowSources, slowGallery, count);
    bench::measureColdRebuild("sources and gallery on a disk read at 100 MB/s", slowSources, warm,
                              [&] {
                                  const Measured cold = measure(slowSources, slowGallery, count);
                                  return bench::ColdRun{cold.seconds, cold.bytesRead};
                              });
}

// The rebuild of the set's gallery: from nothing, unchanged, one picture
// turned. Prints the times and the two goals.
void measureRebuild(const SetResult& set, const Options& options, int jobs)
{
    const std::string work = options.work + "/rebuild-" + set.name;
    const std::string sources = work + "/sources/";
    const std::string gallery = work + "/gallery/";
    fs::remove_all(work);
    fs::create_directories(sources);
    for (const std::string& picture : picturesOf(set.folder)) {
        const std::string link = sources + fs::path(picture).filename().string();
        std::error_code error;
        fs::create_hard_link(picture, link, error);
        if (error)
            fs::copy_file(picture, link);
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    const auto measure = [&](const std::string& from, const std::string& to, int count) {
        const Command build{{{self, "--child-build", from, to, std::to_string(count),
                              std::to_string(jobs), std::to_string(options.quality), "rebuild"}},
                            {}};
        return runAll({build}, 1);
    };
    const auto run = [&](const std::string& from, const std::string& to, int count) {
        return measure(from, to, count).seconds;
    };
    std::vector<double> first, unchanged, oneTurned, onePicture;
    for (int round = 0; round < options.rounds; ++round) {
        fs::remove_all(gallery);
        first.push_back(run(sources, gallery, set.count)); // no record yet: everything is made
        unchanged.push_back(run(sources, gallery, set.count));
        const std::vector<std::string> linked = picturesOf(sources);
        const std::string turned = linked[static_cast<std::size_t>(round) % linked.size()];
        if (!gallery::turnPictureFile(turned, 90))
            die("cannot turn a picture in " + sources);
        oneTurned.push_back(run(sources, gallery, set.count));
        // One picture's time: a gallery of the turned picture alone.
        const std::string single = work + "/single/";
        fs::remove_all(single);
        fs::create_directories(single + "source");
        fs::create_hard_link(turned, single + "source/" + fs::path(turned).filename().string());
        onePicture.push_back(run(single + "source/", single + "gallery/", 1));
    }
    const double firstTime = median(first);
    const double unchangedTime = median(unchanged);
    std::printf("\n== rebuild of %s (%d pictures), median of %d rounds\n", set.name.c_str(),
                set.count, options.rounds);
    std::printf("  %-44s %8.3f s\n", "first build", firstTime);
    std::printf("  %-44s %8.3f s\n", "rebuild, nothing changed", unchangedTime);
    std::printf("  %-44s %8.3f s\n", "rebuild, one picture turned", median(oneTurned));
    std::printf("  %-44s %8.3f s\n", "a gallery of that one picture alone", median(onePicture));
    verdict("rebuild unchanged / first build", unchangedTime / firstTime, 0.1);
    verdict("rebuild after one turn / (0.1 x first + one picture)",
            median(oneTurned) / (0.1 * firstTime + median(onePicture)), 1.0);
    // A stamp is recorded once a file's change time is a second old: after
    // this the turned picture's is, as every other source's.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    (void)run(sources, gallery, set.count);
    const std::string single = work + "/single/";
    const auto warm = [&] { (void)run(single + "source/", single + "gallery/", 1); };
    bench::measureColdRebuild("on this machine's disk", sources, warm, [&] {
        const Measured cold = measure(sources, gallery, set.count);
        return bench::ColdRun{cold.seconds, cold.bytesRead};
    });
    measureOnSlowDisk(sources, work, set.count, warm, measure, run);
    fs::remove_all(work);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--child-make") {
        const imaging::Image photo = bench::photoLike(
            kPhotoWidth, kPhotoHeight, static_cast<std::uint32_t>(std::atoi(argv[3])));
        return imaging::writeJpegFile(argv[2], photo, kPhotoQuality) ? 0 : 1;
    }
    if (argc == 7 && std::string(argv[1]) == "--child-build")
        return childBuild(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]),
                          std::atoi(argv[6]));
    if (argc == 8 && std::string(argv[1]) == "--child-build")
        return childBuild(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]),
                          std::atoi(argv[6]), std::string(argv[7]) == "full", std::nullopt);
    // One fresh build in a design: SOURCES/ GALLERY/ COUNT JOBS QUALITY classic|modern.
    if (argc == 8 && std::string(argv[1]) == "--child-design")
        return childBuild(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]),
                          std::atoi(argv[6]), true,
                          std::string(argv[7]) == "modern" ? gallery::PageDesign::Modern
                                                           : gallery::PageDesign::Classic);

    // One build at scale alone, for a profiler: SOURCES/ GALLERY/ JOBS full|rebuild.
    if (argc == 6 && std::string(argv[1]) == "--child-scale")
        return bench::buildFolderGallery(argv[2], argv[3], SIZE_MAX, std::atoi(argv[4]),
                                         gallery::GallerySettings().quality,
                                         std::string(argv[5]) == "full");

    const Options options = parse(argc, argv);
    const int jobs = gallery::buildJobs({options.jobs});
    if (!options.scale.empty())
        return bench::measureScale(options.scale, options.work, jobs);
    const gallery::GallerySettings defaults;
    double load[1] = {0};
    if (::getloadavg(load, 1) == 1)
        std::printf("load average at start: %.2f (other work on the machine slows every run)\n",
                    load[0]);
    std::printf("making: view pictures %d wide and thumbnails %d wide at quality %d (libjpeg "
                "%d), %d at a time, median of %d rounds\n\n",
                gallery::viewWidth(defaults.viewSize), gallery::thumbWidth(defaults.thumbSize),
                options.quality, options.quality * 10, jobs, options.rounds);

    if (options.tagsOnly || options.rebuildOnly) {
        SetResult set;
        set.name = options.folder.empty() ? "generated" : "folder";
        if (!options.folder.empty()) {
            set.folder = options.folder;
        } else if (options.rebuildOnly && !options.corpus.empty()) {
            set.name = "photos";
            set.folder = options.corpus + "/photos";
        } else {
            set.folder = fs::path(makePictures(options).front()).parent_path().string();
        }
        set.count = static_cast<int>(picturesOf(set.folder).size());
        if (options.rebuildOnly) {
            measureRebuild(set, options, jobs);
            return 0;
        }
        const double cost = measureTagCost(set, options, jobs);
        if (cost >= 0)
            verdict("orientation 6 + Adobe RGB profile: extra build time", cost * 100, 5, " %");
        return 0;
    }

    std::vector<SetResult> results;
    if (!options.folder.empty()) {
        results.push_back(measureSet("folder", options.folder, options, jobs));
    } else {
        const std::vector<std::string> made = makePictures(options);
        results.push_back(
            measureSet("generated", fs::path(made.front()).parent_path().string(), options, jobs));
    }
    std::map<std::string, const SetResult*> byName;
    if (!options.corpus.empty()) {
        for (const char* set : {"photos", "large-baseline", "large-progressive"})
            results.push_back(measureSet(set, options.corpus + "/" + set, options, jobs));
    }
    for (const SetResult& result : results)
        byName[result.name] = &result;
    const double tagCost = measureTagCost(results.front(), options, jobs);
    // Real photos when there are any, else the first set.
    const auto realPhotos = byName.find("photos");
    const SetResult& usual = realPhotos != byName.end() ? *realPhotos->second : results.front();
    const DesignCost designs = measureDesigns(usual, options, jobs);
    measureRebuild(usual, options, jobs);

    std::printf("\ngoals:\n");
    verdict(("modern design / classic, " + usual.name).c_str(), designs.ratio, 1.35);
    verdict(("peak memory of the modern build, " + usual.name).c_str(), designs.modernPeak, 150,
            " MiB");
    if (tagCost >= 0)
        verdict("orientation 6 + Adobe RGB profile: extra build time", tagCost * 100, 5, " %");
    if (const auto photos = byName.find("photos"); photos != byName.end()) {
        const SetResult& set = *photos->second;
        verdict("real photos: build / Pillow with shrink on load",
                set.ours.time() / set.pillow.time(), 0.7);
        verdict("real photos: build / djpeg pipeline", set.ours.time() / set.djpeg.time(), 0.8);
    }
    const auto progressive = byName.find("large-progressive");
    const auto baseline = byName.find("large-baseline");
    if (progressive != byName.end() && baseline != byName.end()) {
        const SetResult& set = *progressive->second;
        verdict("progressive, decoded at 1/8: build / djpeg pipeline",
                set.ours.time() / set.djpeg.time(), 0.5);
        const bool same = galleryDigest(set.gallery) == galleryDigest(baseline->second->gallery);
        std::printf("  %-58s %s\n", "progressive twins give the gallery of their baseline files",
                    same ? "yes: met" : "no: MISSED");
    }
    for (const SetResult& result : results) {
        verdict(("peak memory of the whole build, " + result.name).c_str(),
                result.ours.peakMegabytes, 150, " MiB");
    }
    return 0;
}
