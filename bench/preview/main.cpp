// Preview speed: the time from a click on a list row to the preview being
// ready for a 24-megapixel JPEG (the handler behind the click, from reading
// the file to the picture placed in its control), with its parts and beside
// a decode at full size, as the preview would cost without shrink on load;
// the turned preview and the save of a turned 24-megapixel JPEG (lossless
// and encoded again); and the time to list a folder of 10,000 files.
//
// Every figure is measured on the headless window and, when a display is
// open (DISPLAY), once more on the real window, there including one paint.
// Each figure is the median of several rounds, the file in the page cache
// (the machine may be shared; the load average is printed).
//
// Usage: bench_preview [--rounds N] [--files N] [--work DIR]

#include "bench/build/PhotoLike.h"

#include "app/ControlIds.h"
#include "app/DesktopProgram.h"
#include "app/MainWindow.h"
#include "app/PictureListHandlers.h"
#include "app/PreviewHandlers.h"
#include "app/Program.h"
#include "files/AtomicFile.h"
#include "files/InputFile.h"
#include "gallery/PictureSources.h"
#include "imaging/Decode.h"
#include "imaging/Scale.h"
#include "imaging/TurnedPicture.h"
#include "imaging/jpeg/JpegCodec.h"
#include "ui/fltk/FltkWindow.h"
#include "ui/scripted/ScriptedWindow.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace pf;

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

struct Options {
    int rounds = 15;
    int files = 10000;
    std::string work = (fs::temp_directory_path() / "pf-bench-preview").string();
};

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The median of rounds runs of work, in milliseconds; prepare runs before
// each round, untimed.
double median(
    int rounds, const std::function<void()>& work, const std::function<void()>& prepare = [] {})
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        const auto start = Clock::now();
        work();
        times.push_back(milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Runs a program and waits for it; false when it could not run or failed.
bool runQuietly(std::vector<std::string> argv)
{
    std::vector<char*> pointers;
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void line(const char* what, double ms)
{
    std::printf("  %-44s %8.1f ms\n", what, ms);
}

double loadAverage()
{
    double load = 0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = 0;
        std::fclose(file);
    }
    return load;
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The preview figures on one window: a program started on it, a folder of
// the given pictures opened by hand (as the folder button would fill it).
void measurePreview(ui::Window& window, const Options& options, const std::string& folder,
                    const std::function<void()>& paint)
{
    app::ProgramOptions programOptions;
    programOptions.settingsFile = options.work + "/ftp.dat";
    app::Program program(window, programOptions);
    app::startProgram(program);
    window.show();
    paint();
    program.state.sourceMode = gallery::SourceMode::Folder;
    program.state.sourceFolder = folder;
    window.addRow(app::controls::kPictureList, {"foto.jpg", "0"});
    window.addRow(app::controls::kPictureList, {"rand.jpg", "0"});
    window.setSelectedIndex(app::controls::kPictureList, 0);

    const std::string first = folder + "foto.jpg";
    const std::string second = folder + "rand.jpg";
    // Each round starts with nothing prepared and the worker idle (the pause
    // lets the rows prepared after a click finish, as a user's pause would).
    const auto fresh = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        program.previewCache.forget(first);
        program.previewCache.forget(second);
        window.setSelectedIndex(app::controls::kPictureList, 0);
    };
    const auto click = [&] {
        app::previewSelectedPicture(program);
        paint();
    };
    line("click to preview ready, 24 MP JPEG", median(options.rounds, click, fresh));
    line("  the next row, prepared during a pause", median(options.rounds, click, [&] {
             fresh();
             click();
             std::this_thread::sleep_for(std::chrono::milliseconds(150));
             window.setSelectedIndex(app::controls::kPictureList, 1);
         }));
    const auto turn = [&] {
        app::rotatePreview(program);
        paint();
    };
    line("\"Drehen\" 90 after the preview", median(options.rounds, turn, [&] {
             fresh();
             click();
         }));
    line("\"Drehen\" 90 with nothing prepared", median(options.rounds, turn, fresh));
}

void measureListing(ui::Window& window, const Options& options, const std::string& folder,
                    const std::function<void()>& paint)
{
    app::ProgramOptions programOptions;
    programOptions.settingsFile = options.work + "/ftp.dat";
    app::Program program(window, programOptions);
    app::startProgram(program);
    window.show();
    paint();
    // The list filled as the folder button fills it, without its chooser.
    line("list a folder of files", median(std::max(3, options.rounds / 3), [&] {
             window.clearRows(app::controls::kPictureList);
             for (const auto& row : gallery::scanFolderPictures(folder).rows)
                 window.addRow(app::controls::kPictureList, {row.name, row.sizeKb});
             paint();
         }));
    std::printf("  (%d rows)\n", window.itemCount(app::controls::kPictureList));
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--rounds")
            options.rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (name == "--files")
            options.files = std::max(1, std::atoi(argv[i + 1]));
        else if (name == "--work")
            options.work = argv[i + 1];
    }
    const std::string pictures = options.work + "/bilder/";
    const std::string many = options.work + "/viele/";
    fs::remove_all(options.work);
    fs::create_directories(pictures);
    fs::create_directories(many);

    // A camera-like 24-megapixel JPEG, and one a pixel smaller each way,
    // whose partial blocks force every quarter turn to encode again.
    const imaging::Image photo = bench::photoLike(kWidth, kHeight, 24);
    const std::vector<std::uint8_t> jpeg = *imaging::encodeJpeg(photo, 9);
    writeFile(pictures + "foto.jpg", jpeg);
    const imaging::Image narrower = imaging::scaleImage(photo, kWidth - 1, kHeight - 1);
    const std::vector<std::uint8_t> narrowerJpeg = *imaging::encodeJpeg(narrower, 9);
    writeFile(pictures + "rand.jpg", narrowerJpeg);
    std::printf("picture: %d x %d, JPEG quality 9, %.1f MB; load average %.2f\n\n", kWidth, kHeight,
                static_cast<double>(jpeg.size()) / 1e6, loadAverage());

    std::printf("parts of the preview (median of %d):\n", options.rounds);
    std::vector<std::uint8_t> bytes;
    line("read the file",
         median(options.rounds, [&] { bytes = *files::readWholeFile(pictures + "foto.jpg"); }));
    line("probe the header", median(options.rounds, [&] { (void)imaging::probeImageSize(bytes); }));
    imaging::Image small;
    line("decode with the size hint 225 x 150", median(options.rounds, [&] {
             small = std::move(imaging::decodeImage(bytes, imaging::SizeHint{225, 150})).value();
         }));
    std::printf("  %-44s %d x %d\n", "  decoded at", small.width(), small.height());
    line("scale to 225 x 150",
         median(options.rounds, [&] { (void)imaging::scaleImage(small, 225, 150); }));
    line("without the hint: decode at full size",
         median(std::max(3, options.rounds / 3), [&] { (void)imaging::decodeImage(bytes); }));

    if (runQuietly({"djpeg", "-scale", "1/8", "-outfile", "/dev/null", pictures + "foto.jpg"}))
        line("reference: djpeg -scale 1/8 (a process)", median(options.rounds, [&] {
                 runQuietly(
                     {"djpeg", "-scale", "1/8", "-outfile", "/dev/null", pictures + "foto.jpg"});
             }));

    std::printf("\nheadless window:\n");
    {
        ui::ScriptedWindow window(std::string(app::kWindowTitle), app::kClientWidth,
                                  app::kClientHeight);
        measurePreview(window, options, pictures, [] {});
    }

    std::printf("\nsaving a turned 24 MP JPEG (read, turn, atomic replace):\n");
    const int saveRounds = std::max(3, options.rounds / 3);
    for (const char* name : {"foto.jpg", "rand.jpg"}) {
        const std::string path = pictures + name;
        bool lossless = false;
        const double ms = median(saveRounds, [&] {
            const auto read = files::readWholeFile(path);
            auto turned = imaging::turnEncodedPicture(*read, 90);
            lossless = turned->lossless;
            (void)files::writeFileAtomically(path, turned->bytes);
        });
        line(lossless ? "  6000 x 4000, turned without loss" : "  5999 x 3999, encoded again", ms);
    }

    // Names as a camera gives them, in the three kinds the list takes.
    const char* const kinds[] = {".jpg", ".JPG", ".png", ".bmp"};
    for (int i = 0; i < options.files; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "IMG_%05d%s", i, kinds[i % 4]);
        std::ofstream(many + name) << "x";
    }
    std::printf("\nlisting a folder of %d files (median):\n", options.files);
    line("scan only (list, sort, sizes)",
         median(std::max(3, options.rounds / 3), [&] { (void)gallery::scanFolderPictures(many); }));
    {
        ui::ScriptedWindow window(std::string(app::kWindowTitle), app::kClientWidth,
                                  app::kClientHeight);
        std::printf(" headless window:\n");
        measureListing(window, options, many, [] {});
    }

    if (std::getenv("DISPLAY")) {
        std::printf("\nreal window (each figure includes one paint):\n");
        {
            auto window =
                ui::FltkWindow::open(app::kWindowTitle, app::kClientWidth, app::kClientHeight);
            if (window) {
                ui::Window& real = **window;
                measurePreview(real, options, pictures,
                               [&] { (void)real.waitEvent(std::chrono::milliseconds(0)); });
            } else {
                std::printf("  no window: %s\n", window.error().c_str());
            }
        }
        {
            auto window =
                ui::FltkWindow::open(app::kWindowTitle, app::kClientWidth, app::kClientHeight);
            if (window) {
                ui::Window& real = **window;
                measureListing(real, options, many,
                               [&] { (void)real.waitEvent(std::chrono::milliseconds(0)); });
            }
        }
    } else {
        std::printf("\n(no DISPLAY: the real window was not measured)\n");
    }
    fs::remove_all(options.work);
    return 0;
}
