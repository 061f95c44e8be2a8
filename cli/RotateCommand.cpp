#include "cli/RotateCommand.h"

#include "cli/Options.h"
#include "files/AtomicFile.h"
#include "imaging/TurnedPicture.h"

#include <filesystem>
#include <iostream>
#include <ostream>

namespace pf::cli {

const char* const kRotateUsage =
    R"(usage: pictureforge rotate --angle 90|180|270 FILE...

Turns each picture file clockwise by the angle and writes it back over
itself in its own format: a JPEG stays a JPEG (turned without loss where its
size allows, otherwise encoded again at the top quality; EXIF, ICC profile
and comments are kept, the EXIF orientation is set to normal), a PNG stays a
PNG and a BMP a BMP. Each file is replaced at once or not at all: a file that
cannot be read, turned or written stays as it was.

  --angle 90|180|270   degrees clockwise
)";

namespace {

const std::vector<OptionSpec> kRotateOptions = {
    {"angle", OptionKind::Value},
};

struct TurnOutcome {
    imaging::PictureFormat format = imaging::PictureFormat::Jpeg;
    bool lossless = false;
};

// Reads the file, turns it in its own format and replaces it atomically. A
// link is followed, so the picture it points to is turned and the link stays.
Result<TurnOutcome> turnFile(const std::string& path, int angle)
{
    std::error_code error;
    std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error)
        target = path; // the read below reports why
    Result<std::vector<std::uint8_t>> bytes = files::readWholeFile(target.string());
    if (!bytes)
        return fail(bytes.error());
    Result<imaging::TurnedPicture> turned = imaging::turnEncodedPicture(*bytes, angle);
    if (!turned)
        return fail(turned.error());
    if (Status written = files::writeFileAtomically(target.string(), turned->bytes); !written)
        return fail(written.error());
    return TurnOutcome{turned->format, turned->lossless};
}

} // namespace

int runRotateCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& errors)
{
    const auto usageError = [&](const std::string& reason) {
        errors << "pictureforge rotate: " << reason << "\n"
               << "(pictureforge rotate --help describes the command)\n";
        return 2;
    };
    for (const std::string& argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h") {
            out << kRotateUsage;
            return 0;
        }
    }
    const auto parsed = parseOptions(arguments, kRotateOptions);
    if (!parsed)
        return usageError(parsed.error());
    const auto angleText = parsed->value("angle");
    if (!angleText)
        return usageError("--angle 90|180|270 is required");
    if (*angleText != "90" && *angleText != "180" && *angleText != "270")
        return usageError("--angle takes 90, 180 or 270, not \"" + *angleText + "\"");
    if (parsed->operands.empty())
        return usageError("name the picture files to turn");
    const int angle = std::stoi(*angleText);

    int failures = 0;
    for (const std::string& path : parsed->operands) {
        const Result<TurnOutcome> outcome = turnFile(path, angle);
        if (!outcome) {
            errors << "pictureforge rotate: " << path << ": " << outcome.error()
                   << " (the file is unchanged)\n";
            ++failures;
            continue;
        }
        out << path << ": turned " << angle << " degrees clockwise ("
            << imaging::formatName(outcome->format) << ", "
            << (outcome->lossless ? "without loss" : "encoded again at top quality") << ")\n";
    }
    return failures == 0 ? 0 : 1;
}

int runRotateCommand(const std::vector<std::string>& arguments)
{
    return runRotateCommand(arguments, std::cout, std::cerr);
}

} // namespace pf::cli
