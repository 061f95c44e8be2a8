/*
 * Turns the build command's arguments into a BuildRequest and then runs the gallery job, mapping
 * its outcome to an exit status. kBuildHelp is both the help text and the option table that
 * parseOptions checks against, so the options shown and the options accepted come from one list.
 * parseBuildRequest resolves relative paths against the working folder. It fills the gallery
 * settings only for options that were given, checks ranges and choices, and collects the pictures
 * from one folder or from a list of files. For a publish, runBuildCommand combines the command
 * line, the settings file and PICTUREFORGE_FTP_PASSWORD (or a terminal prompt) into one login. It
 * checks that login before handing everything to runGalleryJob through a TerminalJobHost.
 */
#include "cli/BuildCommand.h"

#include "cli/Options.h"
#include "cli/TerminalJobHost.h"
#include "common/Reasons.h"
#include "files/FileOperations.h"
#include "gallery/PictureSources.h"
#include "job/GalleryJob.h"
#include "publish/ConnectionSettings.h"
#include "publish/Fingerprint.h"
#include "publish/GalleryUpload.h"
#include "publish/SettingsFile.h"
#include "publish/SettingsLocation.h"
#include "publish/TrustedHosts.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace pf::cli {

namespace {

// The options mirror the gallery settings field by field; the defaults in
// parentheses are the form's.
const CommandHelp kBuildHelp = {
    "build",
    "--output FOLDER [options] (PICTURE-FOLDER | PICTURE...)",
    R"(Builds a gallery from every *.jpg, *.bmp, *.png, *.jpeg, *.webp, *.heic, *.heif
and *.avif of one folder (in this order of patterns, each by name), or from the
given picture files (JPEG, PNG, BMP, ICO, WebP, HEIC or AVIF) in their order. The gallery goes into FOLDER/bilder, FOLDER/html and FOLDER/roh;
open FOLDER/index.html (it leads to FOLDER/html/vorsch0.html). The modern
pages suit phones and sharp screens (thumbnails and view pictures also twice
as wide, captions from the pictures' own titles); the classic pages are the
tables of earlier versions, byte for byte. A rebuild keeps the design the
gallery has unless --pages says otherwise. FOLDER/.pictureforge-record names the files a
build wrote: the next build removes only those and leaves everything else.
With --publish, FOLDER/.pictureforge-upload-* remember what was sent to each
server, user and folder, so a later publish sends only the files that changed.

Publishing is encrypted by default: FTP with TLS (ftps), or SFTP over SSH
(sftp) with a password or a key file; plain FTP (ftp) only when chosen.
Every file travels under a temporary name and is renamed into place once it
arrived complete, pictures before pages. A server whose certificate does not
verify, or whose SSH host key is in neither ~/.ssh/known_hosts nor the list of
trusted servers, is refused with its SHA256 fingerprint; compare it with the
one your provider names and pass it with --ftp-trust to trust that server
(it is remembered in the file trusted-hosts beside the settings file). A
certificate or key that changes later is refused again. A password that is
neither in the settings file nor in PICTUREFORGE_FTP_PASSWORD is asked for on
the terminal, without echo.
)",
    {
        {"output", OptionKind::Value, "FOLDER", "where the gallery goes (made with its parents)"},
        {"title", OptionKind::Value, "TEXT", "gallery title"},
        {"description", OptionKind::Value, "TEXT", "description (line breaks allowed)"},
        {"description-position", OptionKind::Value, "top|bottom",
         "where the description stands on the overview pages (top)"},
        {"description-on-all-pages", OptionKind::Flag, "", "also on the view pages (no)"},
        {"description-size", OptionKind::Value, "1..8", "HTML font size of the description (1)"},
        {"view-size", OptionKind::Value, "400|640|800|1024|original",
         "width of the view pictures (400)"},
        {"thumb-size", OptionKind::Value, "160|120|80", "width of the thumbnails (160)"},
        {"keep-small-pictures", OptionKind::Flag, "",
         "a picture under 400 x 400 keeps its size as view picture, one under 160 x 160 also "
         "as thumbnail; larger ones take the chosen widths, even when that enlarges them (yes)"},
        {"border", OptionKind::Value, "0..5", "border around every picture (0)"},
        {"rule-above", OptionKind::Flag, "", "horizontal rule above (yes)"},
        {"rule-below", OptionKind::Flag, "", "horizontal rule below (yes)"},
        {"rule-as-image", OptionKind::Flag, "", "picture as the rule (no)"},
        {"columns", OptionKind::Value, "1..10", "thumbnails per row (4)"},
        {"rows", OptionKind::Value, "1..10", "rows per overview page (6)"},
        {"quality", OptionKind::Value, "0..10", "JPEG quality (7)"},
        {"background-colour", OptionKind::Value, "#RRGGBB", "page background (#ffffff)"},
        {"text-colour", OptionKind::Value, "#RRGGBB", "text colour (#000000)"},
        {"style-sheet", OptionKind::Value, "FILE", "copy and link this style sheet"},
        {"pages", OptionKind::Value, "modern|classic",
         "page design (a new gallery: modern; a rebuild: the gallery's own)"},
        {"order", OptionKind::Value, "name|date",
         "order of the pictures: as listed, or by the date taken (EXIF, else the file's time; "
         "ties by name) (name)"},
        {"raw-data", OptionKind::Flag, "", "copy the source pictures into roh (no)"},
        {"keep-location", OptionKind::Flag, "",
         "leave the GPS position in the copies in roh; without it they lose it, their pictures "
         "unchanged (no)"},
        {"publish", OptionKind::Flag, "",
         "upload the gallery's files in bilder and html and its index.html by FTP afterwards "
         "(no)"},
        {"ftp-host", OptionKind::Value, "NAME[:PORT]",
         "server (default: ftphost of the settings file)"},
        {"ftp-user", OptionKind::Value, "NAME", "user (default: ftpuser of the settings file)"},
        {"ftp-folder", OptionKind::Value, "PATH",
         "remote folder for html and bilder, made level by level when missing (default: "
         "ftpfolder of the settings file, else the login folder)"},
        {"ftp-protocol", OptionKind::Value, "ftps|sftp|ftp",
         "how to reach the server: FTP with TLS, SFTP over SSH, or plain unencrypted FTP "
         "(default: ftpprotocol of the settings file, else ftps)"},
        {"ftp-trust", OptionKind::Value, "SHA256:...",
         "trust the server whose certificate or SSH host key has this fingerprint, as the "
         "refusal names it, and remember it for that server"},
        {"ftp-active", OptionKind::Flag, "",
         "ftp and ftps: active mode, the server connects back for each file (default: "
         "ftpactive of the settings file, else passive)"},
        {"ftp-key", OptionKind::Value, "FILE",
         "sftp: log in with this private key (ed25519, ecdsa, rsa); PICTUREFORGE_FTP_PASSWORD "
         "is then its passphrase (default: ftpkey of the settings file, else the password)"},
        {"settings-file", OptionKind::Value, "FILE",
         "connection settings (default: the settings file named under files); the password "
         "comes from it or from PICTUREFORGE_FTP_PASSWORD"},
        {"full-upload", OptionKind::Flag, "",
         "send every file, not only those that changed since the last publish to the same "
         "server, user and folder (no)"},
        {"remove-stale", OptionKind::Flag, "",
         "delete on the server the files an earlier publish sent that the gallery no longer "
         "has, and no other file (no)"},
        {"replace", OptionKind::Flag, "", "replace an earlier gallery without asking"},
        {"full", OptionKind::Flag, "",
         "make every file anew; without it a rebuild keeps the pictures whose source and "
         "settings are unchanged and writes only files that change (no)"},
        {"open", OptionKind::Flag, "", "open the finished gallery in the browser (no)"},
        {"jobs", OptionKind::Value, "N", "pictures in parallel (0: one per core)"},
        {"help", OptionKind::Flag, "", "show this help and exit"},
    },
    {
        {0, "the gallery was built"},
        {1, "the gallery was built with problems, or the build was refused or failed"},
        {2, "the command line was wrong"},
        {3, "the build was cancelled, or an earlier gallery was kept"},
    },
    {},
};

} // namespace

// Returns the same table that parseBuildRequest parses against, so a caller rendering help shows
// exactly the accepted options.
const CommandHelp& buildCommandHelp()
{
    return kBuildHelp;
}

namespace {

// A path starting with '/' is returned untouched, without normalising. Any other path is joined to
// the working folder and normalised lexically, without touching the disk: "pics/../a.jpg" under
// "/home/u" gives "/home/u/a.jpg".
std::string absolutePath(const std::string& path, const std::string& workingFolder)
{
    if (!path.empty() && path.front() == '/')
        return path;
    return (std::filesystem::path(workingFolder) / path).lexically_normal().string();
}

// The output folder is later joined by plain concatenation ("html/vorsch0.html" is appended to
// it), so it must end in '/'. An empty string becomes "/".
std::string withTrailingSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The description's line breaks as the pages carry them: CR LF.
std::string withCrLf(const std::string& text)
{
    // "a\nb" becomes "a\r\nb", and "a\r\nb" stays "a\r\nb" because the CR is skipped and the LF
    // writes the pair, so existing pairs are never doubled. A lone CR is copied as it is.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // the LF that follows writes the pair
        if (text[i] == '\n')
            out += "\r\n";
        else
            out += text[i];
    }
    return out;
}

// "#RRGGBB" in upper case, as the colour chooser writes it; "#" optional.
Result<std::string> parseColour(const std::string& name, const std::string& text)
{
    // The '#' is stripped only when the text has exactly seven characters, so "#abc123" and
    // "abc123" both give "#ABC123". "#abc12" keeps its '#' as a digit and fails the hex test.
    std::string digits = text.size() == 7 && text[0] == '#' ? text.substr(1) : text;
    // hex starts true only for exactly six characters, and any non-hex character clears it. The
    // upper-casing runs even on failure, but that text is then thrown away.
    bool hex = digits.size() == 6;
    for (char& c : digits) {
        hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (!hex)
        return fail("--" + name + " takes a colour #RRGGBB, not \"" + text + "\"");
    return "#" + digits;
}

// Sets target from the option `name` when it was given; fails for a word
// that is none of the choices. Target may be an optional of the choice.
template <typename Enum, std::size_t N, typename Target>
Status takeChoice(const ParsedOptions& options, const std::string& name,
                  const std::pair<const char*, Enum> (&choices)[N], Target& target)
{
    // An option that was not given leaves target at whatever default the settings already hold.
    const auto text = options.value(name);
    if (!text)
        return {};
    std::string allowed;
    for (const auto& [word, value] : choices) {
        if (*text == word) {
            target = value;
            return {};
        }
        // The list of allowed words is built while scanning, so it is complete only on the failure
        // path, e.g. "--order takes name|date, not \"size\"".
        allowed += (allowed.empty() ? "" : "|") + std::string(word);
    }
    return fail("--" + name + " takes " + allowed + ", not \"" + *text + "\"");
}

} // namespace

Result<BuildRequest> parseBuildRequest(const std::vector<std::string>& arguments,
                                       const std::string& workingFolder)
{
    // Parsing uses the help table's option list, so an option missing from kBuildHelp is rejected
    // as unknown.
    auto parsed = parseOptions(arguments, kBuildHelp.options);
    if (!parsed)
        return Error{parsed.error()};
    const ParsedOptions& options = *parsed;
    BuildRequest request;
    gallery::GallerySettings& settings = request.settings;

    const auto output = options.value("output");
    // An empty --output is refused rather than being turned into the working folder by
    // absolutePath.
    if (!output || output->empty())
        return fail("--output FOLDER is required");
    settings.outputFolder = withTrailingSlash(absolutePath(*output, workingFolder));

    settings.title = options.value("title").value_or("");
    settings.description = withCrLf(options.value("description").value_or(""));

    // Each number option: its name, its range and where it goes.
    struct NumberOption {
        const char* name;
        int minimum, maximum;
        int* target;
    } const numbers[] = {
        {"description-size", 1, 8, &settings.descriptionFontSize},
        {"border", 0, 5, &settings.borderWidth},
        {"columns", 1, 10, &settings.columns},
        {"rows", 1, 10, &settings.rows},
        {"quality", 0, 10, &settings.quality},
        {"jobs", 0, 256, &request.jobs},
    };
    // An absent number option leaves the field at its default, e.g. columns stays at the form's 4.
    for (const NumberOption& number : numbers) {
        if (const auto text = options.value(number.name)) {
            auto value = parseNumber(number.name, *text, number.minimum, number.maximum);
            if (!value)
                return Error{value.error()};
            *number.target = *value;
        }
    }

    static const std::pair<const char*, gallery::ViewSize> viewSizes[] = {
        {"400", gallery::ViewSize::W400},
        {"640", gallery::ViewSize::W640},
        {"800", gallery::ViewSize::W800},
        {"1024", gallery::ViewSize::W1024},
        {"original", gallery::ViewSize::Original}};
    static const std::pair<const char*, gallery::ThumbSize> thumbSizes[] = {
        {"160", gallery::ThumbSize::W160},
        {"120", gallery::ThumbSize::W120},
        {"80", gallery::ThumbSize::W80}};
    static const std::pair<const char*, gallery::DescriptionPosition> positions[] = {
        {"top", gallery::DescriptionPosition::Top},
        {"bottom", gallery::DescriptionPosition::Bottom}};
    static const std::pair<const char*, gallery::PageDesign> designs[] = {
        {"modern", gallery::PageDesign::Modern}, {"classic", gallery::PageDesign::Classic}};
    static const std::pair<const char*, gallery::PictureOrder> orders[] = {
        {"name", gallery::PictureOrder::Name}, {"date", gallery::PictureOrder::Date}};
    // All five calls are evaluated while the list is built, before any result is checked. The
    // error reported is the first failing one in list order, and earlier valid choices are already
    // written by then; on failure the whole request is dropped anyway.
    for (const Status& taken :
         {takeChoice(options, "view-size", viewSizes, settings.viewSize),
          takeChoice(options, "thumb-size", thumbSizes, settings.thumbSize),
          takeChoice(options, "description-position", positions, settings.descriptionPosition),
          takeChoice(options, "pages", designs, settings.pageDesign),
          takeChoice(options, "order", orders, settings.order)}) {
        if (!taken)
            return Error{taken.error()};
    }
    // The colours go through parseColour, so the stored text is always "#" plus six upper-case hex
    // digits.
    for (const auto& [name, target] : {std::pair{"background-colour", &settings.backgroundColour},
                                       std::pair{"text-colour", &settings.textColour}}) {
        if (const auto text = options.value(name)) {
            auto colour = parseColour(name, *text);
            if (!colour)
                return Error{colour.error()};
            *target = *colour;
        }
    }

    // Each flag passes the current setting as its default, so leaving a flag out keeps the form's
    // default instead of forcing it off.
    settings.descriptionOnAllPages =
        options.flag("description-on-all-pages", settings.descriptionOnAllPages);
    settings.keepSmallPictures = options.flag("keep-small-pictures", settings.keepSmallPictures);
    settings.ruleAbove = options.flag("rule-above", settings.ruleAbove);
    settings.ruleBelow = options.flag("rule-below", settings.ruleBelow);
    settings.ruleAsImage = options.flag("rule-as-image", settings.ruleAsImage);
    settings.includeRawData = options.flag("raw-data", settings.includeRawData);
    settings.keepLocation = options.flag("keep-location", settings.keepLocation);
    settings.publish = options.flag("publish", settings.publish);

    // A path whose size cannot be read is reported as not readable before the regular-file test.
    // This way a missing sheet and a FIFO or folder in its place get different reasons.
    if (const auto sheet = options.value("style-sheet")) {
        settings.styleSheetPath = absolutePath(*sheet, workingFolder);
        settings.useStyleSheet = true;
        if (files::fileSizeByName(settings.styleSheetPath) < 0)
            return fail(Reason::StyleSheetNotReadable, settings.styleSheetPath);
        if (!files::isRegularFile(settings.styleSheetPath))
            return fail(Reason::NotARegularFile, settings.styleSheetPath);
    }

    // replaceOutput is written only when the flag appears at all, so the request's own default
    // stays otherwise.
    if (options.has("replace"))
        request.replaceOutput = options.flag("replace", false);
    request.openGallery = options.flag("open", false);
    // An explicit settings file is made absolute. Without one, the user's usual location is used,
    // and that location also decides where trusted-hosts lives.
    if (const auto file = options.value("settings-file")) {
        request.settingsLocation = {absolutePath(*file, workingFolder)};
    } else {
        request.settingsLocation = publish::userSettingsLocation();
    }
    request.ftpHost = options.value("ftp-host").value_or("");
    request.ftpUser = options.value("ftp-user").value_or("");
    // The folder stays optional, so an explicit "--ftp-folder" with an empty value overrides the
    // stored folder, while an absent option falls back to it later.
    request.ftpFolder = options.value("ftp-folder");
    if (const auto word = options.value("ftp-protocol")) {
        const auto kind = publish::parseConnectionKind(*word);
        if (!kind)
            return fail("--ftp-protocol takes ftps, sftp or ftp, not \"" + *word + "\"");
        request.ftpProtocol = *kind;
    }
    // options.value yields one text, so ftpTrust holds at most one fingerprint from the command
    // line.
    if (const auto text = options.value("ftp-trust")) {
        const auto fingerprint = publish::parseFingerprint(*text);
        if (!fingerprint)
            return fail(Reason::NotAFingerprint, *text);
        request.ftpTrust.push_back(*fingerprint);
    }
    if (options.has("ftp-active"))
        request.ftpActive = options.flag("ftp-active", false);
    // An empty key is kept empty rather than made absolute. Made absolute, it would become the
    // working folder; kept empty, it overrides a stored key with none.
    if (const auto key = options.value("ftp-key"))
        request.ftpKey = key->empty() ? *key : absolutePath(*key, workingFolder);
    request.fullBuild = options.flag("full", false);
    request.fullUpload = options.flag("full-upload", false);
    request.removeStale = options.flag("remove-stale", false);

    if (options.operands.empty())
        return fail("name a folder of pictures or picture files");
    const std::string first = absolutePath(options.operands.front(), workingFolder);
    // Only a single operand for which fileSizeByName reports -2 is scanned as a folder. Two or
    // more operands, or a single one with any other result, are all treated as picture files.
    if (options.operands.size() == 1 && files::fileSizeByName(first) == -2) {
        request.pictures = gallery::scanFolderPictures(first);
        if (request.pictures.empty())
            return fail(Reason::NoPicturesInFolder, first);
    } else {
        std::vector<std::string> paths;
        for (const std::string& operand : options.operands) {
            const std::string path = absolutePath(operand, workingFolder);
            // Every file is checked before any is listed, so one bad name refuses the whole
            // command with that name.
            if (files::fileSizeByName(path) < 0)
                return fail(Reason::NotAPictureFile, path);
            // A FIFO, device or socket named like a picture is never opened.
            if (!files::isRegularFile(path))
                return fail(Reason::NotARegularFile, path);
            paths.push_back(path);
        }
        request.pictures = gallery::pictureListFromFiles(paths);
    }

    // The combined settings are checked last, after every option has been applied, so checks that
    // involve more than one field see the final values.
    if (Status checked = gallery::checkGallerySettings(settings); !checked)
        return Error{checked.error()};
    return request;
}

int runBuildCommand(const std::vector<std::string>& arguments)
{
    // --help or -h anywhere prints usage and exits 0 before parsing, so help works even next to
    // otherwise invalid options.
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::cout << renderUsage(kBuildHelp);
            return 0;
        }
    }
    std::error_code error;
    const std::string workingFolder = std::filesystem::current_path(error).string();
    auto request = parseBuildRequest(arguments, workingFolder);
    if (!request) {
        std::cerr << "pictureforge build: " << request.error() << "\n"
                  << "(pictureforge build --help lists the options)\n";
        // Exit status 2 is the help table's "command line was wrong"; nothing has been built or
        // asked yet.
        return 2;
    }

    TerminalAnswers answers;
    answers.replaceOutput = request->replaceOutput;
    answers.openGallery = request->openGallery;
    if (request->settings.publish) {
        // A FIFO, device or huge file in its place is named, not waited on.
        const std::string& settingsFile = request->settingsLocation.file;
        // With no settings file named there is nothing to check. Otherwise an unreadable or
        // unsuitable file stops the command with status 1 before any login value is taken from it.
        if (Status readable =
                settingsFile.empty() ? Status{} : publish::checkSettingsFile(settingsFile);
            !readable) {
            std::cerr << "pictureforge build: " << readable.error() << "\n";
            return 1;
        }
        const publish::ConnectionSettings stored =
            publish::loadConnectionSettings(request->settingsLocation);
        job::UploadLogin& login = answers.login;
        // A command-line host or user wins, but an empty one counts as not given and falls back to
        // the stored value.
        login.host = request->ftpHost.empty() ? stored.host : request->ftpHost;
        login.user = request->ftpUser.empty() ? stored.user : request->ftpUser;
        login.kind = request->ftpProtocol.value_or(stored.kind);
        login.remoteFolder = request->ftpFolder.value_or(stored.remoteFolder);
        login.activeMode = request->ftpActive.value_or(stored.activeMode);
        // A key file applies only to sftp. For ftp and ftps it is cleared even when the settings
        // file names one, which also keeps it out of passwordKnown below.
        login.keyFile = login.kind == publish::ConnectionKind::Sftp
                            ? request->ftpKey.value_or(stored.keyFile)
                            : std::string();
        login.trustedFingerprints = request->ftpTrust;
        login.trustFile = publish::trustedHostsFile(request->settingsLocation);
        // known_hosts is used only when HOME is an absolute path. Otherwise knownHostsFile is left
        // as it was.
        if (const char* home = std::getenv("HOME"); home && *home == '/')
            login.knownHostsFile = std::string(home) + "/.ssh/known_hosts";
        const char* password = std::getenv("PICTUREFORGE_FTP_PASSWORD");
        // No password anywhere (none saved, no settings file, a file without
        // "ftppass"): ask on the terminal; the field's default word is never
        // sent as one. A key file may well have no passphrase: not asked.
        const bool passwordKnown = password || stored.passwordFromFile || !login.keyFile.empty();
        // The order of precedence is: the environment variable, then the stored password (or none
        // when a key file is used), then a terminal prompt. With a key file, the environment value
        // serves as the key's passphrase.
        if (password) {
            login.password = password;
        } else if (passwordKnown) {
            // With a key file and no environment value, the password is empty, so the key is tried
            // without a passphrase and the stored password is not sent.
            login.password = login.keyFile.empty() ? stored.password : std::string();
        } else if (const auto typed = askPasswordWithoutEcho("Kennwort für " + login.user +
                                                             " auf " + login.host + ": ")) {
            login.password = *typed;
        } else {
            // Reached when the prompt returns nothing, e.g. no terminal or the input ended. Status
            // 1 is returned before anything is built.
            std::cerr << "pictureforge build: Kein Kennwort bekannt: Es steht nicht in der "
                         "Einstellungsdatei; setzen Sie PICTUREFORGE_FTP_PASSWORD.\n";
            return 1;
        }
        // Plain FTP is only ever the user's own choice, and said aloud each
        // time: the terminal shows it before the build, long before the
        // password leaves.
        if (!publish::isEncrypted(login.kind)) {
            // The warning names where the plain-FTP choice came from: the --ftp-protocol option,
            // or the settings file, given by its path.
            std::cerr << "pictureforge build: Achtung, unverschlüsselt! "
                      << publish::kUnencryptedWarningText << " (FTP gewählt "
                      << (request->ftpProtocol ? std::string("mit --ftp-protocol ftp")
                                               : "in „" + settingsFile + "“")
                      << ")\n";
        }
        // Refused before anything is built, rather than after the pictures.
        if (Status texts = publish::checkUploadTexts(
                {answers.login.host, answers.login.user, answers.login.password},
                answers.login.remoteFolder);
            !texts) {
            std::cerr << "pictureforge build: " << texts.error() << "\n";
            return 1;
        }
    }
    // answers is moved into the host here and must not be read afterwards; the job reads the
    // replace, open and login answers through the host.
    TerminalJobHost host(std::move(answers));
    job::JobOptions options;
    options.build.jobs = request->jobs;
    options.build.fullBuild = request->fullBuild;
    options.fullUpload = request->fullUpload;
    options.removeStale = request->removeStale;
    const job::JobOutcome outcome =
        job::runGalleryJob(request->settings, request->pictures, host, options);
    // The outcomes map to the help table's statuses: 0 when built, 1 for problems, refusal or
    // failure, and 3 for cancel or a kept earlier gallery. Refused and Failed print nothing here.
    switch (outcome) {
    case job::JobOutcome::Completed:
        std::cerr << "Galerie erstellt: " << request->settings.outputFolder
                  << "html/vorsch0.html\n";
        return 0;
    case job::JobOutcome::CompletedWithProblems:
        std::cerr << "Galerie mit Fehlern erstellt: " << request->settings.outputFolder
                  << "html/vorsch0.html\n";
        return 1;
    case job::JobOutcome::Refused:
    case job::JobOutcome::Failed:
        return 1;
    case job::JobOutcome::Cancelled:
        std::cerr << "Abgebrochen.\n";
        return 3;
    case job::JobOutcome::Declined:
        return 3;
    }
    // Reached only if outcome holds a value outside the listed enumerators; it is treated as a
    // failure.
    return 1;
}

} // namespace pf::cli
