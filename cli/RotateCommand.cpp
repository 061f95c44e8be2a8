/*
 * Implements the rotate command. Its help record serves as the option declarations for
 * parseOptions and as the text for the usage output and the manual page. runRotateCommand checks
 * the whole command line before touching any file, then hands each operand to
 * gallery::turnPictureFile, writing one line per file and counting failures into the exit code.
 */
#include "cli/RotateCommand.h"

#include "cli/Options.h"
#include "gallery/TurnPictureFile.h"

#include <iostream>
#include <ostream>

namespace pf::cli {

namespace {

// The exit codes listed here are the ones runRotateCommand returns: 0 when all files were turned,
// 1 when any file failed, 2 for a usage error.
const CommandHelp kRotateHelp = {
    "rotate",
    "--angle 90|180|270 FILE...",
    R"(Turns each picture file clockwise by the angle and writes it back over
itself in its own format: a JPEG stays a JPEG (turned without loss where its
size allows, otherwise encoded again at the top quality; EXIF, ICC profile
and comments are kept, the EXIF orientation is set to normal), a PNG stays a
PNG and a BMP a BMP. WebP and HEIC files cannot be written yet and are
refused. Each file is replaced at once or not at all: a file that cannot be
read, turned or written stays as it was.
)",
    {
        {"angle", OptionKind::Value, "90|180|270", "degrees clockwise"},
        {"help", OptionKind::Flag, "", "show this help and exit"},
    },
    {
        {0, "every file was turned"},
        {1, "at least one file could not be turned (it is unchanged)"},
        {2, "the command line was wrong"},
    },
    {},
};

} // namespace

const CommandHelp& rotateCommandHelp()
{
    return kRotateHelp;
}

int runRotateCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& errors)
{
    // Every usage error returns 2 before any file is opened.
    const auto usageError = [&](const std::string& reason) {
        errors << "pictureforge rotate: " << reason << "\n"
               << "(pictureforge rotate --help describes the command)\n";
        return 2;
    };
    // Help is looked for before parsing, so "--help" wins even when other options are wrong or
    // --angle is missing. An argument after "--" is a file name, not a help request. "-h" is
    // recognised only here; parseOptions would take it as an operand.
    for (const std::string& argument : arguments) {
        if (argument == "--")
            break;
        if (argument == "--help" || argument == "-h") {
            out << renderUsage(kRotateHelp);
            return 0;
        }
    }
    const auto parsed = parseOptions(arguments, kRotateHelp.options);
    if (!parsed)
        return usageError(parsed.error());
    const auto angleText = parsed->value("angle");
    if (!angleText)
        return usageError("--angle 90|180|270 is required");
    // The angle is compared as text, so "090" or "+90" are refused.
    if (*angleText != "90" && *angleText != "180" && *angleText != "270")
        return usageError("--angle takes 90, 180 or 270, not \"" + *angleText + "\"");
    if (parsed->operands.empty())
        return usageError("name the picture files to turn");
    // std::stoi cannot fail here, because the text is one of the three strings checked above.
    const int angle = std::stoi(*angleText);

    int failures = 0;
    // A failure moves on to the next file. The exit code records only that some file failed, not
    // which one or how many.
    for (const std::string& path : parsed->operands) {
        const Result<gallery::TurnedFile> outcome = gallery::turnPictureFile(path, angle);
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
