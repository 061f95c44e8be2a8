/*
 * Builds the closing question line by line, with CR before each added line: the heading, the made
 * and reused counts, the left-out pictures, the upload counts when an upload connected, the
 * address, and the question last.
 */
#include "job/CompletionText.h"

#include "job/JobHost.h"

#include <algorithm>
#include <filesystem>

namespace pf::job {

namespace {

// "1 Bild" / "3 Bilder": the noun follows the number.
std::string countedPictures(int count)
{
    return std::to_string(count) + (count == 1 ? " Bild" : " Bilder");
}

// The file names of the pictures left out, the first few of them.
std::string leftOutNames(const std::vector<std::string>& sources)
{
    // At most ten names are listed: 13 sources give ten names, then " … und 3 weitere".
    constexpr std::size_t kNamed = 10;
    std::string names;
    for (std::size_t i = 0; i < sources.size() && i < kNamed; ++i) {
        if (i > 0)
            names += ", ";
        names += std::filesystem::path(sources[i]).filename().string();
    }
    if (sources.size() > kNamed)
        names += " … und " + std::to_string(sources.size() - kNamed) + " weitere";
    return names;
}

} // namespace

std::string completionText(const gallery::BuildReport& report,
                           const std::optional<publish::UploadReport>& upload,
                           std::string_view address)
{
    std::string text(texts::kCompletedText);
    const auto line = [&text](const std::string& part) { text.append("\r").append(part); };

    const int leftOut = static_cast<int>(report.leftOut.size());
    // Left-out pictures are counted out of picturesMade, clamped at 0: 5 made with 2 left out
    // reads "3 Bilder neu erstellt".
    const int made = std::max(0, report.picturesMade - leftOut);
    line(countedPictures(made) + " neu erstellt, " + std::to_string(report.picturesReused) +
         " unverändert übernommen.");
    if (leftOut > 0) {
        line(countedPictures(leftOut) + " ausgelassen, " +
             (leftOut == 1 ? "es konnte" : "sie konnten") +
             " nicht gelesen werden: " + leftOutNames(report.leftOut));
    }
    // An upload that never connected adds no line.
    if (upload && upload->connected) {
        line("Hochgeladen: " + std::to_string(upload->filesSent) +
             (upload->filesSent == 1 ? " Datei" : " Dateien") + " gesendet, " +
             std::to_string(upload->filesUnchanged) + " unverändert auf dem Server.");
    }
    line("Adresse: " + std::string(address));
    line(std::string(texts::kOpenGalleryText));
    return text;
}

} // namespace pf::job
