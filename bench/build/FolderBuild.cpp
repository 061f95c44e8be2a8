/*
 * Runs one gallery build without a window. It lists the folder's .jpg files, keeps the first count
 * of them by name, and passes them with the settings and options to gallery::buildGallery.
 * QuietHost answers the build's questions and prints its messages. The build report alone decides
 * the return value.
 */
#include "FolderBuild.h"

#include "gallery/BuildGallery.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace pf::bench {

namespace {

namespace fs = std::filesystem;

// A build host that replaces an earlier gallery and opens nothing.
class QuietHost final : public gallery::BuildHost {
public:
    // Only ReplaceOutput gets Yes, so an existing gallery in output is taken over. Every other
    // question is answered No.
    gallery::Answer askYesNo(gallery::Question question, std::string_view,
                             std::string_view) override
    {
        return question == gallery::Question::ReplaceOutput ? gallery::Answer::Yes
                                                            : gallery::Answer::No;
    }
    void showMessage(gallery::Notice, std::string_view title, std::string_view text) override
    {
        // %.*s prints each string_view by its length, since it need not end with a null character.
        std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
                     static_cast<int>(text.size()), text.data());
    }
    void lockForm() override {}
    void restoreForm() override {}
    void beginPictures(int) override {}
    void pictureDone(int) override {}
    bool cancelRequested() override { return false; }
};

} // namespace

int buildFolderGallery(const std::string& folder, const std::string& output, std::size_t count,
                       int jobs, int quality, bool full, std::optional<gallery::PageDesign> design)
{
    gallery::PictureList list;
    list.sourceFolder = folder;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The comparison is case-sensitive, so ".JPG" files are left out.
        if (entry.path().extension() == ".jpg")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // min keeps resize from growing the list when the folder holds fewer pictures than count. A
    // count of SIZE_MAX therefore keeps them all.
    names.resize(std::min(names.size(), count));
    for (const std::string& name : names)
        list.rows.push_back({name, "", "", ""});
    gallery::GallerySettings settings;
    settings.outputFolder = output;
    settings.quality = quality;
    settings.pageDesign = design;
    QuietHost host;
    gallery::BuildOptions options;
    options.jobs = jobs;
    options.fullBuild = full;
    const gallery::BuildReport report = gallery::buildGallery(settings, list, host, options);
    // A clean build needs a Built outcome and no unreadable or unwritten pictures. Anything else
    // returns 1.
    const bool clean = report.outcome == gallery::BuildOutcome::Built &&
                       report.unreadable.empty() && report.unwritten.empty();
    return clean ? 0 : 1;
}

} // namespace pf::bench
