/*
 * Benchmarks the gallery build at several picture counts. It makes small synthetic JPEGs once per
 * count, then times a fresh build, an unchanged rebuild and a rebuild with one changed picture.
 * Each build runs in its own forked process so its peak memory is measured alone. The medians for
 * each count are printed as a row, and the running figures are checked against goals at the end.
 * Last, overview pages for the largest count at one picture a page are sampled and extrapolated
 * without writing.
 */
#include "Scale.h"

#include "FolderBuild.h"
#include "PhotoLike.h"
#include "gallery/BuildGallery.h"
#include "gallery/OutputTree.h"
#include "gallery/OverviewPage.h"
#include "imaging/jpeg/JpegCodec.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pf::bench {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSmallWidth = 320;
constexpr int kSmallHeight = 240;
constexpr int kSmallQuality = 7;

std::string pictureName(int picture)
{
    char name[32];
    // Six digits make name order equal number order, which the name sort in buildFolderGallery
    // keeps. Picture 42 becomes p000042.jpg.
    std::snprintf(name, sizeof name, "p%06d.jpg", picture);
    return name;
}

void makeSmallPictureSlice(const std::string& folder, int count, int first, int step)
{
    // The base is four times the picture size each way (1280×960), so left 0..959 and top 0..719
    // plus 320×240 stay inside it.
    const imaging::Image base = photoLike(kSmallWidth * 4, kSmallHeight * 4, 7);
    for (int picture = first; picture < count; picture += step) {
        const std::string path = folder + pictureName(picture);
        // Existing pictures are kept, so a later call makes only the missing ones, such as the
        // changed picture that measureScale removed.
        if (fs::exists(path))
            continue;
        // A different corner of the base each time, so the pictures differ.
        imaging::Image small(kSmallWidth, kSmallHeight);
        // Example: picture 1000 gives left 40 and top 1. The window moves one pixel right per
        // picture and one row down every 960 pictures.
        const int left = picture % (kSmallWidth * 3);
        const int top = (picture / (kSmallWidth * 3)) % (kSmallHeight * 3);
        for (int y = 0; y < kSmallHeight; ++y)
            for (int x = 0; x < kSmallWidth; ++x)
                small.setPixel(x, y, base.pixel(left + x, top + y));
        // The top-left pixel carries the picture number in its three bytes, so two pictures below
        // 2^24 never start from identical pixels.
        small.setPixel(0, 0,
                       {static_cast<std::uint8_t>(picture), static_cast<std::uint8_t>(picture >> 8),
                        static_cast<std::uint8_t>(picture >> 16)});
        if (!imaging::writeJpegFile(path, small, kSmallQuality)) {
            std::fprintf(stderr, "bench_build: cannot write %s\n", path.c_str());
            // A picture that cannot be written ends this child with status 2.
            std::exit(2);
        }
    }
}

// count small pictures in folder, kept between runs: making 100,000 of them
// takes longer than the builds measured. One process of `jobs` makes every
// jobs-th picture.
void makeSmallPictures(const std::string& folder, int count, int jobs)
{
    fs::create_directories(folder);
    std::vector<pid_t> children;
    for (int job = 0; job < jobs; ++job) {
        // Child job makes pictures job, job+jobs, job+2·jobs and so on, so the slices never
        // overlap. The parent only waits for all of them.
        const pid_t child = ::fork();
        if (child == 0) {
            makeSmallPictureSlice(folder, count, job, jobs);
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children)
        ::waitpid(child, nullptr, 0);
}

struct Measured {
    double seconds = 0;
    double peakMegabytes = 0;
    bool clean = false;
};

// One build in a fresh process, so that its peak memory is its own.
Measured timedBuild(const std::string& sources, const std::string& gallery, int jobs, bool full)
{
    // The clock starts before fork, so process creation and exit are part of the time.
    const Clock::time_point start = Clock::now();
    const pid_t child = ::fork();
    // The child's result from buildFolderGallery becomes its exit status, and SIZE_MAX takes every
    // picture. _exit skips the stdio buffers and atexit handlers copied from the parent.
    if (child == 0)
        ::_exit(buildFolderGallery(sources, gallery, SIZE_MAX, jobs,
                                   gallery::GallerySettings().quality, full));
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    Measured measured;
    measured.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
    measured.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // Clean only when the child exited normally with 0; a crash or signal counts as not clean.
    measured.clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return measured;
}

// The median time of the runs, with the largest peak among them.
Measured median(std::vector<Measured> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const Measured& a, const Measured& b) { return a.seconds < b.seconds; });
    // Index runs.size() / 2 picks the second of three runs, or the only run. runs always holds at
    // least one, since rounds is at least 1.
    Measured middle = runs[runs.size() / 2];
    for (const Measured& run : runs)
        middle.peakMegabytes = std::max(middle.peakMegabytes, run.peakMegabytes);
    return middle;
}

void verdict(const char* what, double value, double goal, const char* unit = "")
{
    std::printf("  %-58s %8.3f%s (goal <= %.3f%s): %s\n", what, value, unit, goal, unit,
                value <= goal ? "met" : "MISSED");
}

// The overview pages of a gallery of count pictures with one picture a page:
// each links every page, so their bytes grow with the square of the count.
// A few pages are made and the whole is extrapolated; nothing is written.
void measureOnePicturePerPage(int count)
{
    gallery::GallerySettings settings;
    settings.columns = 1;
    settings.rows = 1;
    const int lastPage = gallery::lastPageIndex(settings, count);
    const Clock::time_point start = Clock::now();
    // Made once and shared by every sampled page, since each page links every page.
    const std::string linkRow = gallery::pageLinkRow(lastPage);
    constexpr int kSample = 20;
    std::size_t sampleBytes = 0;
    for (int i = 0; i < kSample; ++i)
        sampleBytes +=
            gallery::overviewPage(settings, count, (lastPage / kSample) * i, linkRow).size();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Average page size and time, multiplied by the page count.
    const double pages = lastPage + 1.0;
    const double perPage = static_cast<double>(sampleBytes) / kSample;
    std::printf("\n== overview pages of %d pictures, one picture a page (%d pages, each linking "
                "every page)\n",
                count, lastPage + 1);
    std::printf("  %-44s %10.0f bytes\n", "one overview page", perPage);
    std::printf("  %-44s %10.1f GB\n", "all overview pages (extrapolated)", perPage * pages / 1e9);
    std::printf("  %-44s %10.1f s\n", "making them, without writing (extrapolated)",
                seconds / kSample * pages);
}

} // namespace

int measureScale(const std::vector<int>& sizes, const std::string& work, int jobs)
{
    std::printf("== the build at scale: %dx%d JPEG pictures, default settings (%d a page), %d "
                "at a time\n",
                kSmallWidth, kSmallHeight, 24, jobs);
    std::printf("  %9s %10s %12s %10s %10s %10s %11s %11s\n", "pictures", "fresh s", "ms/picture",
                "same s", "same/fresh", "one new s", "fresh MiB", "rebuild MiB");
    double firstPerPicture = 0;
    double lastPerPicture = 0;
    double worstRebuild = 0;
    double largestPeak = 0;
    bool allClean = true;
    // Prints a row and updates the goal figures: the first and latest per-picture time, the worst
    // same/fresh ratio, and the largest peak of any build.
    const auto report = [&](int count, const Measured& fresh, const Measured& same,
                            const Measured& oneNew) {
        // Milliseconds per picture: 12 s for 10,000 pictures gives 1.2.
        const double perPicture = fresh.seconds / count * 1000;
        std::printf("  %9d %10.2f %12.3f %10.2f %10.3f %10.2f %11.0f %11.0f\n", count,
                    fresh.seconds, perPicture, same.seconds, same.seconds / fresh.seconds,
                    oneNew.seconds, fresh.peakMegabytes,
                    std::max(same.peakMegabytes, oneNew.peakMegabytes));
        // Flushed per row, so results appear while long runs go on.
        std::fflush(stdout);
        // Zero only before the first row, so it keeps the first count's figure.
        if (firstPerPicture == 0)
            firstPerPicture = perPicture;
        lastPerPicture = perPicture;
        worstRebuild = std::max(worstRebuild, same.seconds / fresh.seconds);
        largestPeak =
            std::max({largestPeak, fresh.peakMegabytes, same.peakMegabytes, oneNew.peakMegabytes});
    };
    for (const int count : sizes) {
        const std::string sources = work + "/scale-sources-" + std::to_string(count) + "/";
        const std::string gallery = work + "/scale-gallery-" + std::to_string(count) + "/";
        makeSmallPictures(sources, count, jobs);
        // Small sizes take the median of three rounds: a short run suffers
        // most from other work on the machine.
        const int rounds = count <= 10000 ? 3 : 1;
        std::vector<Measured> fresh, same, oneNew;
        for (int round = 0; round < rounds; ++round) {
            // Removing the gallery makes the round's first build start from nothing.
            fs::remove_all(gallery);
            fresh.push_back(timedBuild(sources, gallery, jobs, true));
            same.push_back(timedBuild(sources, gallery, jobs, false));
            // One picture with new content, made again the same afterwards.
            const std::string changed = sources + pictureName(count / 2);
            const imaging::Image other = photoLike(kSmallWidth, kSmallHeight, 99);
            (void)imaging::writeJpegFile(changed, other, kSmallQuality);
            oneNew.push_back(timedBuild(sources, gallery, jobs, false));
            fs::remove(changed);
            makeSmallPictures(sources, count, jobs);
        }
        // allClean covers every run, not only the medians.
        for (const auto* runs : {&fresh, &same, &oneNew})
            for (const Measured& run : *runs)
                allClean = allClean && run.clean;
        report(count, median(fresh), median(same), median(oneNew));
        fs::remove_all(gallery);
    }
    if (!allClean)
        std::printf("  some build reported problems (see above)\n");
    std::printf("\ngoals:\n");
    // Compares the last count in sizes with the first; at most 1.5 means the per-picture cost
    // stays nearly flat as the count grows.
    verdict("per picture, largest size / smallest size", lastPerPicture / firstPerPicture, 1.5);
    verdict("rebuild unchanged / fresh build, worst size", worstRebuild, 0.1);
    verdict("peak memory, largest size", largestPeak, 1024, " MiB");
    // sizes must not be empty: back() and the goal figures need at least one count.
    measureOnePicturePerPage(sizes.back());
    return 0;
}

} // namespace pf::bench
