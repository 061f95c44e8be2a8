#include "gallery/BuildGallery.h"

#include "common/Reasons.h"
#include "files/AtomicFile.h"
#include "files/FolderLock.h"
#include "files/InputFile.h"
#include "files/ScratchName.h"
#include "gallery/Assets.h"
#include "gallery/BuildRecord.h"
#include "gallery/KeptPictureMemory.h"
#include "gallery/ListMessage.h"
#include "gallery/MemoryBudget.h"
#include "gallery/ModernOverviewPage.h"
#include "gallery/ModernStyle.h"
#include "gallery/ModernViewPage.h"
#include "gallery/NameList.h"
#include "gallery/OrderedWork.h"
#include "gallery/OutputFile.h"
#include "gallery/OutputFolder.h"
#include "gallery/OutputTree.h"
#include "gallery/OverviewPage.h"
#include "gallery/PageNumberPictures.h"
#include "gallery/PictureFactsOfList.h"
#include "gallery/PictureOrder.h"
#include "gallery/PictureReuse.h"
#include "gallery/RawCopies.h"
#include "gallery/RecordedChoices.h"
#include "gallery/RootPage.h"
#include "gallery/ViewAndThumbnail.h"
#include "gallery/ViewPage.h"
#include "imaging/ColourTransforms.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

namespace pf::gallery {

namespace {

using Clock = std::chrono::steady_clock;

// Calls keepAlive when it is due, during long stretches of the calling
// thread's own work (many pages).
class KeepAliveTicker {
public:
    explicit KeepAliveTicker(BuildHost& host) : m_host(host) {}
    void tick()
    {
        if (Clock::now() - m_last >= kKeepAliveInterval) {
            m_host.keepAlive();
            m_last = Clock::now();
        }
    }

private:
    BuildHost& m_host;
    Clock::time_point m_last = Clock::now();
};

bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    return writeOutputFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// The pictures of toMake (list numbers), the largest source files first, in
// list order among files of one size. A large file takes the longest to
// decode and holds the most memory: started first, the large ones leave no
// worker alone with one at the end, and the smaller pictures after them
// reuse the memory they gave back. In list order a large picture late in
// the build found that memory cut up by smaller ones and grew the heap
// beside it (a modern build of the real photos peaked at 155 MiB, 126 MiB
// this way). Only the order of work changes: every picture's files are the
// same.
std::vector<int> largestFirst(const PictureList& pictures, const std::vector<int>& toMake)
{
    std::vector<std::pair<std::uintmax_t, int>> sized;
    sized.reserve(toMake.size());
    for (const int picture : toMake) {
        std::error_code error;
        const std::uintmax_t bytes = std::filesystem::file_size(
            entryPath(pictures, static_cast<std::size_t>(picture)), error);
        sized.emplace_back(error ? 0 : bytes, picture); // unreadable: found out when made
    }
    std::stable_sort(sized.begin(), sized.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> order;
    order.reserve(sized.size());
    for (const auto& entry : sized)
        order.push_back(entry.second);
    return order;
}

// Step 4: the view pictures and thumbnails of the pictures in toMake (list
// numbers, ascending), made largest first; the progress counts these alone.
// Their fingerprints go into fingerprints. Returns false when cancelled.
bool makePictures(const GallerySettings& settings, const PictureList& pictures,
                  const std::vector<int>& toMake, BuildHost& host, int jobs,
                  std::vector<std::optional<PictureFingerprint>>& fingerprints,
                  std::vector<int>& unreadable, BuildReport& report)
{
    const int count = static_cast<int>(toMake.size());
    std::vector<PictureReport> reports(toMake.size());
    MemoryBudget budget(kPictureMemoryBudget);
    const KeptPictureMemory keptMemory;
    // Each distinct colour profile is made into a transform once per build.
    imaging::ColourTransforms transforms;
    host.beginPictures(count);
    OrderedWork work;
    work.count = count;
    work.jobs = jobs;
    const std::vector<int> order = largestFirst(pictures, toMake);
    work.run = [&](int piece) {
        const int picture = order[static_cast<std::size_t>(piece)];
        reports[static_cast<std::size_t>(piece)] =
            writeViewAndThumbnail(entryPath(pictures, static_cast<std::size_t>(picture)), picture,
                                  settings, {&budget, piece}, &transforms);
    };
    work.stopBeforeNext = [&] { return host.cancelRequested(); };
    work.finished = [&](int piece) {
        const auto picture = static_cast<std::size_t>(order[static_cast<std::size_t>(piece)]);
        fingerprints[picture] = reports[static_cast<std::size_t>(piece)].fingerprint;
        host.pictureDone(piece);
    };
    work.keepAlive = [&] { host.keepAlive(); };
    // Every piece started has finished: the first `started` of the order.
    const auto started = static_cast<std::size_t>(runInOrder(work));
    // What went wrong is told in list order, whatever the order of work.
    std::vector<std::size_t> pieceOf(pictures.size(), SIZE_MAX);
    for (std::size_t piece = 0; piece < order.size(); ++piece)
        pieceOf[static_cast<std::size_t>(order[piece])] = piece;
    for (const int listed : toMake) {
        const auto picture = static_cast<std::size_t>(listed);
        const std::size_t piece = pieceOf[picture];
        if (piece >= started)
            continue;
        PictureReport& made = reports[piece];
        if (!made.unreadable.empty()) {
            report.unreadable.push_back(entryPath(pictures, picture) + ": " + made.unreadable);
            report.leftOut.push_back(entryPath(pictures, picture));
            unreadable.push_back(listed);
        }
        if (!made.unusableProfile.empty())
            report.unusableProfiles.push_back(entryPath(pictures, picture) + ": " +
                                              made.unusableProfile);
        for (std::string& path : made.unwritten)
            report.unwritten.push_back(std::move(path));
    }
    return started == toMake.size();
}

// The record with one picture line for each picture whose files are known,
// with its facts when they were read (facts empty when not).
BuildRecord withPictures(BuildRecord record,
                         const std::vector<std::optional<PictureFingerprint>>& fingerprints,
                         const std::vector<ListedFacts>* facts)
{
    record.pictures.clear();
    for (std::size_t picture = 0; picture < fingerprints.size(); ++picture) {
        if (!fingerprints[picture])
            continue;
        PictureRecord entry;
        entry.index = static_cast<int>(picture);
        storeFingerprint(entry, *fingerprints[picture]);
        // Reused later only while the source shows the recorded stamp;
        // written whether there is one or not, so that the record does not
        // depend on how old a source was.
        if (facts)
            storeFacts(entry, (*facts)[picture]);
        record.pictures.push_back(std::move(entry));
    }
    return record;
}

// The pictures the pages show, with their source-file copy names.
struct ShownPictures {
    PictureList pictures;
    std::vector<std::string> rawNames;
};

// Step 5: a picture that could not be read is left out of the pages; the
// pictures after it move up to close the gap, their files renamed (as a
// rebuild moves kept pictures) and their fingerprints with them. A picture
// whose files cannot be moved keeps no fingerprint, and its files are
// reported as unwritten.
ShownPictures leaveOutUnreadable(const std::string& outputFolder, const PictureList& pictures,
                                 const std::vector<std::string>& rawNames,
                                 const std::vector<int>& unreadable,
                                 std::vector<std::optional<PictureFingerprint>>& fingerprints,
                                 BuildReport& report)
{
    ShownPictures shown;
    shown.pictures.sourceMode = pictures.sourceMode;
    shown.pictures.sourceFolder = pictures.sourceFolder;
    if (unreadable.empty()) {
        shown.pictures.rows = pictures.rows;
        shown.rawNames = rawNames;
        return shown;
    }
    const std::set<int> left(unreadable.begin(), unreadable.end());
    PictureReuse moves;
    for (std::size_t row = 0; row < pictures.size(); ++row) {
        if (left.contains(static_cast<int>(row)))
            continue;
        shown.pictures.rows.push_back(pictures.rows[row]);
        shown.rawNames.push_back(rawNames[row]);
        moves.earlier.push_back(static_cast<int>(row));
        moves.fingerprints.push_back(fingerprints[row]);
    }
    moveTakenPictures(outputFolder, moves);
    for (std::size_t picture = 0; picture < moves.earlier.size(); ++picture) {
        if (moves.earlier[picture] >= 0)
            continue;
        for (const std::string& name :
             {viewPictureName(static_cast<int>(picture)), thumbnailName(static_cast<int>(picture))})
            report.unwritten.push_back(outputPath(outputFolder, kPictureFolder, name));
    }
    fingerprints = std::move(moves.fingerprints);
    return shown;
}

// Step 6a: one page-number picture per overview page, each rendered once.
void writePageNumberPictures(const GallerySettings& settings, int pages, BuildHost& host, int jobs,
                             BuildReport& report)
{
    const auto path = [&](int page) {
        return outputPath(settings.outputFolder, kPictureFolder, pageNumberPictureName(page));
    };
    const Result<PageNumberPictures> renderer = PageNumberPictures::open();
    if (!renderer) {
        for (int page = 0; page < pages; ++page)
            report.unwritten.push_back(path(page) + " (" + renderer.error() + ")");
        return;
    }
    std::vector<char> written(static_cast<std::size_t>(pages), 0);
    OrderedWork work;
    work.count = pages;
    work.jobs = jobs;
    work.run = [&](int page) {
        const Result<std::vector<std::uint8_t>> picture = renderer->render(page);
        written[static_cast<std::size_t>(page)] = picture && writeBytes(path(page), *picture);
    };
    work.finished = [&](int page) {
        if (!written[static_cast<std::size_t>(page)])
            report.unwritten.push_back(path(page));
    };
    work.keepAlive = [&] { host.keepAlive(); };
    (void)runInOrder(work);
}

// What the modern pages say of each picture: its caption (its own title,
// else its file name without the extension) and the sizes its files were
// made in.
std::vector<PagePicture>
pagePictures(const PictureList& pictures, const std::vector<ListedFacts>& facts,
             const std::vector<std::optional<PictureFingerprint>>& fingerprints)
{
    std::vector<PagePicture> shown(pictures.size());
    for (std::size_t row = 0; row < pictures.size(); ++row) {
        const std::string_view name = entryFileName(pictures, row);
        const std::size_t dot = name.rfind('.');
        shown[row].caption =
            !facts[row].facts.title.empty()
                ? facts[row].facts.title
                : std::string(dot == 0 || dot == std::string_view::npos ? name
                                                                        : name.substr(0, dot));
        if (fingerprints[row] && fingerprints[row]->sizes)
            shown[row].sizes = *fingerprints[row]->sizes;
        if (fingerprints[row] && fingerprints[row]->sharp)
            shown[row].sharpSizes = fingerprints[row]->sharp->sizes;
    }
    return shown;
}

// Step 5b, modern design: the overview pages, the view pages, the style
// sheet and the script.
void writeModernPages(const GallerySettings& settings, const std::vector<PagePicture>& shown,
                      const std::vector<std::string>& rawNames, BuildHost& host,
                      BuildReport& report)
{
    const int count = static_cast<int>(shown.size());
    KeepAliveTicker ticker(host);
    const auto write = [&](const std::string& path, std::string_view bytes) {
        if (!writeOutputFile(path, bytes))
            report.unwritten.push_back(path);
        ticker.tick();
    };
    const int lastPage = lastPageIndex(settings, count);
    for (int page = 0; page <= lastPage; ++page)
        write(outputPath(settings.outputFolder, kPageFolder, overviewPageName(page)),
              modernOverviewPage(settings, shown, page));
    for (int picture = 0; picture < count; ++picture)
        write(
            outputPath(settings.outputFolder, kPictureFolder, viewPageName(picture)),
            modernViewPage(settings, shown, picture, rawNames[static_cast<std::size_t>(picture)]));
    write(outputPath(settings.outputFolder, kPageFolder, kModernStyleName),
          modernStyleSheet(settings));
    write(outputPath(settings.outputFolder, kPageFolder, kModernScriptName), modernScript());
}

// Step 6b: the overview pages and the view pages.
void writePages(const GallerySettings& settings, const PictureList& pictures,
                const std::vector<std::string>& rawNames, BuildHost& host, BuildReport& report)
{
    const int count = static_cast<int>(pictures.size());
    KeepAliveTicker ticker(host);
    const int lastPage = lastPageIndex(settings, count);
    const std::string linkRow = pageLinkRow(lastPage);
    for (int page = 0; page <= lastPage; ++page) {
        const std::string path =
            outputPath(settings.outputFolder, kPageFolder, overviewPageName(page));
        if (!writeOutputFile(path, overviewPage(settings, count, page, linkRow)))
            report.unwritten.push_back(path);
        ticker.tick();
    }
    for (int picture = 0; picture < count; ++picture) {
        const std::string path =
            outputPath(settings.outputFolder, kPictureFolder, viewPageName(picture));
        const std::string page =
            viewPage(settings, count, picture, rawNames[static_cast<std::size_t>(picture)]);
        if (!writeOutputFile(path, page))
            report.unwritten.push_back(path);
        ticker.tick();
    }
}

// The record of this build, written before its first file so that a build
// that is cancelled or dies still leaves its files named: every file it is
// about to write for shownPictures pictures, and the source-file copies
// (of every picture of the list) and those of an earlier build that stay
// because this one leaves "roh" alone.
BuildRecord recordBeforeWriting(const GallerySettings& settings, const std::vector<RawCopy>& copies,
                                const BuildRecord* earlier,
                                const std::set<std::string>& currentCopies, int shownPictures,
                                RootPage root)
{
    std::vector<std::string> copyNames;
    for (const RawCopy& copy : copies)
        copyNames.push_back(copy.name);
    BuildRecord record;
    record.gallery = galleryChoices(settings);
    for (std::string& file : galleryFiles(settings, shownPictures, copyNames, root))
        record.addFile(std::move(file));
    // A current copy stays as it is, and so does what is known of it.
    for (const std::string& file : currentCopies) {
        record.setFileContent(file, *earlier->fileContent(file));
        record.setCopyStamps(file, *earlier->copyStamps(file));
    }
    if (earlier && !settings.includeRawData) {
        for (const std::string_view file : earlier->files()) {
            std::error_code error;
            if (file.starts_with(std::string(kRawFolder) + '/') &&
                std::filesystem::exists(std::filesystem::symlink_status(
                    settings.outputFolder + std::string(file), error))) {
                record.addFile(file);
                if (const files::FileFingerprint* content = earlier->fileContent(file))
                    record.setFileContent(file, *content);
            }
        }
    }
    return record;
}

// The record while the earlier output goes and the taken pictures move:
// every file of this build, and every earlier one still there that this
// build may remove or rename (atRisk), with the earlier build's pictures.
// A build killed in between leaves no file its record does not name. A
// picture line whose files moved meanwhile does no harm: reuse checks the
// files against it and passes them over.
BuildRecord recordWhileReplacing(const BuildRecord& record, const std::vector<std::string>& atRisk,
                                 const BuildRecord* earlier)
{
    BuildRecord whole = record;
    for (const std::string& file : atRisk) {
        // Scratch files are removed by their form; no record names them.
        if (!files::isScratchName(file.substr(file.find('/') + 1)))
            whole.addFile(file);
    }
    if (earlier) {
        whole.pictures = earlier->pictures;
        for (const std::string_view file : whole.files())
            if (const files::FileFingerprint* content = earlier->fileContent(file))
                whole.setFileContent(file, *content);
    }
    return whole;
}

// Every file the build reads as a picture: the list's, and with source-file
// copies the files copied.
std::vector<std::string> sourcePaths(const PictureList& pictures,
                                     const std::vector<RawCopy>& copies)
{
    std::vector<std::string> paths;
    for (std::size_t row = 0; row < pictures.size(); ++row)
        paths.push_back(entryPath(pictures, row));
    for (const RawCopy& copy : copies)
        paths.push_back(copy.source);
    return paths;
}

// The copies in "roh" an incremental build keeps as they are, relative to
// the save folder: those its earlier record shows current.
std::set<std::string> currentCopies(const GallerySettings& settings,
                                    const std::vector<RawCopy>& copies, const BuildRecord& earlier)
{
    std::set<std::string> current;
    for (const RawCopy& copy : copies)
        if (copyIsCurrent(earlier, settings, copy))
            current.insert(std::string(kRawFolder) + '/' + copy.name);
    return current;
}

// Every file the build may remove or overwrite, relative to the save folder.
std::vector<std::string> filesAtRisk(const std::string& outputFolder, const BuildRecord* earlier,
                                     RawFolder raw, const BuildRecord& record)
{
    std::vector<std::string> files = earlierOwnFiles(outputFolder, earlier, raw);
    // Most files of a rebuild are in both lists: each is looked up once.
    std::vector<std::string> added;
    {
        NameList earlierOwn;
        for (const std::string& file : files)
            earlierOwn.add(file);
        for (const std::string_view file : record.files())
            if (!earlierOwn.contains(file))
                added.emplace_back(file);
    }
    files.insert(files.end(), std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
    return files;
}

BuildReport ended(BuildOutcome outcome)
{
    BuildReport report;
    report.outcome = outcome;
    return report;
}

BuildReport refuse(BuildHost& host, std::string text)
{
    host.showMessage(Notice::Refused, texts::kErrorTitle, text);
    return ended(BuildOutcome::Refused);
}

// Step 1, before the save folder is touched: why the build must not start,
// or nothing when it may.
std::optional<std::string> refusalBeforeLocking(const GallerySettings& settings,
                                                const PictureList& pictures, RawFolder raw)
{
    if (Status usable = checkGallerySettings(settings); !usable)
        return std::string(texts::kUnusableSettingsText) + "\r" + usable.error();
    if (pictures.empty())
        return std::string(texts::kNoPicturesText);
    if (const std::optional<std::string> folder = linkedOutputFolder(settings.outputFolder, raw)) {
        return std::string(texts::kLinkedFolderText) + "\r" + *folder + "\r" +
               std::string(texts::kLinkedFolderAdvice);
    }
    if (const std::optional<std::string> folder =
            sourceFolderInsideOutput(settings.outputFolder, pictures, raw)) {
        return std::string(texts::kSourceInsideOutputText) + "\r" + *folder + "\r" +
               std::string(texts::kSourceInsideOutputAdvice);
    }
    return std::nullopt;
}

// Whether the build writes the root page: not over a file of that name
// that is the user's own, one that the earlier build did not record and
// that is not a root page of this program (a gallery whose record is
// missing, or of an older program, may have one).
RootPage rootPageFor(const std::string& outputFolder, const BuildRecord* earlier)
{
    if (earlier && earlier->hasFile(kRootPageName))
        return RootPage::Written;
    const std::string path = outputFolder + std::string(kRootPageName);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return RootPage::Written;
    files::ReadLimits limits;
    limits.maxBytes = kRootPageMaxBytes;
    limits.followLinks = false;
    const Result<std::vector<std::uint8_t>> bytes = files::readWholeFile(path, limits);
    const bool ours =
        bytes && isRootPage({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
    return ours ? RootPage::Written : RootPage::LeftAlone;
}

BuildReport build(const GallerySettings& requested, const PictureList& listed, BuildHost& host,
                  const BuildOptions& options)
{
    // Step 1.
    const RawFolder raw = requested.includeRawData ? RawFolder::Replaced : RawFolder::Untouched;
    if (std::optional<std::string> refusal = refusalBeforeLocking(requested, listed, raw))
        return refuse(host, std::move(*refusal));

    // One build per save folder: the lock lasts until the build returns. A
    // folder that cannot be made is reported once the form is locked.
    BuildHold hold;
    {
        std::error_code error;
        std::filesystem::create_directories(requested.outputFolder, error);
        Result<files::FolderLock> locked = files::FolderLock::acquire(requested.outputFolder);
        if (locked)
            hold.holdFolder(std::move(*locked));
        else if (std::filesystem::is_directory(requested.outputFolder, error))
            return refuse(host, locked.error());
    }

    const std::optional<BuildRecord> earlier = readBuildRecord(requested.outputFolder);
    const BuildRecord* const earlierRecord = earlier ? &*earlier : nullptr;
    // From here on the design is the one the gallery gets.
    const GallerySettings settings = withSettledDesign(requested, earlierRecord);
    const bool modern = pageDesignOf(settings) == PageDesign::Modern;
    const int jobs = buildJobs(options);
    // The pictures' titles and dates, in the order of the gallery.
    std::vector<ListedFacts> facts(listed.size());
    if (modern || settings.order == PictureOrder::Date)
        facts = readListedFacts(
            listed, jobs, [&] { host.keepAlive(); }, earlierRecord);
    const std::vector<ListedFacts>* const factsRead =
        modern || settings.order == PictureOrder::Date ? &facts : nullptr;
    // The copies' names are the list's, whatever the order: the copies are
    // made after the build from the list as given.
    std::vector<std::string> rawNames = rawCopyNames(listed);
    PictureList byDate;
    if (settings.order == PictureOrder::Date) {
        std::vector<std::int64_t> taken;
        for (const ListedFacts& entry : facts)
            taken.push_back(entry.taken);
        const std::vector<int> order = dateOrder(listed, taken);
        byDate = reordered(listed, order);
        std::vector<ListedFacts> orderedFacts;
        std::vector<std::string> orderedNames;
        for (const int row : order) {
            orderedFacts.push_back(std::move(facts[static_cast<std::size_t>(row)]));
            orderedNames.push_back(std::move(rawNames[static_cast<std::size_t>(row)]));
        }
        facts = std::move(orderedFacts);
        rawNames = std::move(orderedNames);
    }
    const PictureList& pictures = settings.order == PictureOrder::Date ? byDate : listed;
    const RootPage root = rootPageFor(settings.outputFolder, earlierRecord);
    const std::vector<RawCopy> copies =
        settings.includeRawData ? rawCopies(pictures, rawNames) : std::vector<RawCopy>();
    // Without a record, or with fullBuild, everything is made anew.
    const bool incremental = earlier && !options.fullBuild;
    const std::set<std::string> keptCopies =
        incremental ? currentCopies(settings, copies, *earlier) : std::set<std::string>();
    const int count = static_cast<int>(pictures.size());
    BuildRecord record =
        recordBeforeWriting(settings, copies, earlierRecord, keptCopies, count, root);
    const std::vector<std::string> atRisk =
        filesAtRisk(settings.outputFolder, earlierRecord, raw, record);
    if (const std::optional<SameFile> same =
            sourceAmongOutputs(sourcePaths(pictures, copies), settings.outputFolder, atRisk)) {
        return refuse(host, std::string(texts::kSourceIsOutputText) + "\r" + same->source + "\r" +
                                same->output + "\r" +
                                std::string(texts::kSourceInsideOutputAdvice));
    }

    // Step 2.
    if (hasEarlierOutput(settings.outputFolder) &&
        host.askYesNo(Question::ReplaceOutput, texts::kReplaceOutputTitle,
                      texts::kReplaceOutputText) == Answer::No) {
        return ended(BuildOutcome::Declined);
    }

    // Step 3. The style sheet may lie inside the tree about to be emptied.
    BuildReport report;
    std::optional<std::string> styleSheet;
    if (settings.useStyleSheet) {
        Result<std::vector<std::uint8_t>> bytes = files::readWholeFile(settings.styleSheetPath);
        if (bytes) {
            styleSheet.emplace(bytes->begin(), bytes->end());
        } else {
            report.unwritten.push_back(
                outputPath(settings.outputFolder, kPageFolder, kStyleSheetName) + " (" +
                settings.styleSheetPath + ": " + bytes.error() + ")");
        }
    }

    // A rebuild keeps the pictures that are still right and leaves the
    // files it writes again in place until then (they stay as they are when
    // their bytes do not change); the earlier output removed is only what
    // this build does not make.
    PictureReuse reuse;
    if (!incremental) {
        reuse.earlier.assign(pictures.size(), -1);
        reuse.fingerprints.resize(pictures.size());
    }
    // Looked up for every earlier file, by hash.
    NameList spared;
    if (incremental) {
        reuse = planPictureReuse(settings, pictures, *earlier, jobs, [&] { host.keepAlive(); });
        // Copies of the sources are made anew unless they are current.
        const std::string rawStart = std::string(kRawFolder) + '/';
        for (const std::string_view file : record.files())
            if (!file.starts_with(rawStart) || keptCopies.contains(std::string(file)))
                spared.add(file);
        for (const std::string& file : reuse.takenFiles())
            spared.add(file);
    }
    // The removal passes over the spared files anyway; leaving them out of
    // its record spares copying hundreds of thousands of names.
    std::optional<BuildRecord> removable =
        earlier ? std::optional<BuildRecord>(earlier->filesOnly(
                      [&](std::string_view file) { return !spared.contains(file); }))
                : std::nullopt;
    bool recordUnwritten = false;
    // The same record again is not written again (comparing costs less than
    // formatting one of many pictures). A rebuild that changes nothing
    // leaves the earlier record as it is, and so writes nothing.
    std::optional<BuildRecord> recordWritten;
    const auto writeRecord = [&](BuildRecord current) {
        const BuildRecord* onDisk =
            recordWritten ? &*recordWritten : (incremental ? earlierRecord : nullptr);
        if (onDisk && *onDisk == current)
            return;
        Status written = writeBuildRecord(settings.outputFolder, current);
        recordWritten = std::move(current);
        if (!written && !recordUnwritten) {
            recordUnwritten = true;
            report.unwritten.push_back(buildRecordPath(settings.outputFolder) + " (" +
                                       written.error() + ")");
        }
    };
    writeRecord(recordWhileReplacing(record, atRisk, earlierRecord));
    // A copy whose name this build copies to again goes whatever it holds
    // (the new copy would replace it): its content need not be read.
    if (removable) {
        for (const std::string_view file : record.files())
            removable->clearFileContent(file);
    }
    std::vector<std::string> kept =
        removeEarlierOutput(settings.outputFolder, removable ? &*removable : nullptr, raw,
                            [&](const std::string& file) { return spared.contains(file); });
    hold.lockForm(host);
    if (const std::vector<std::string> folders = makeOutputFolders(settings.outputFolder);
        !folders.empty()) {
        host.showMessage(Notice::Problems, texts::kErrorTitle,
                         listMessage(texts::kUnwrittenText, folders));
        return ended(BuildOutcome::Failed);
    }
    if (incremental) {
        moveTakenPictures(settings.outputFolder, reuse);
        // A picture made anew that cannot be read leaves its files missing,
        // as in a fresh build: the earlier files of its number go now.
        for (const int picture : reuse.toMake()) {
            for (const std::string& name :
                 {viewPictureName(picture), thumbnailName(picture), sharpViewPictureName(picture),
                  sharpThumbnailName(picture)}) {
                if (earlier->hasFile(std::string(kPictureFolder) + '/' + name)) {
                    std::error_code ignored;
                    std::filesystem::remove(outputPath(settings.outputFolder, kPictureFolder, name),
                                            ignored);
                }
            }
        }
    }

    writeRecord(withPictures(record, reuse.fingerprints, factsRead));
    // A kept entry that bears the name of a new file is replaced by it; the
    // earlier files a rebuild spared are its own.
    std::erase_if(kept, [&](const std::string& path) {
        const std::string_view relative =
            std::string_view(path).substr(settings.outputFolder.size());
        return record.hasFile(relative) || spared.contains(relative);
    });

    // Step 4.
    const std::vector<int> toMake = reuse.toMake();
    std::vector<std::optional<PictureFingerprint>> fingerprints = std::move(reuse.fingerprints);
    std::vector<int> unreadable;
    const bool allMade =
        makePictures(settings, pictures, toMake, host, jobs, fingerprints, unreadable, report);
    // Now with what the next build needs to keep the pictures made, those of
    // a cancelled build too. With nothing made it is the record just written.
    if (!toMake.empty())
        writeRecord(withPictures(record, fingerprints, factsRead));
    if (!allMade)
        return ended(BuildOutcome::Cancelled);

    // Step 5.
    const ShownPictures shown = leaveOutUnreadable(settings.outputFolder, pictures, rawNames,
                                                   unreadable, fingerprints, report);
    const int shownCount = static_cast<int>(shown.pictures.size());
    if (!unreadable.empty()) {
        // The facts go with the pictures shown.
        const std::set<int> left(unreadable.begin(), unreadable.end());
        std::vector<ListedFacts> shownFacts;
        for (std::size_t row = 0; row < facts.size(); ++row)
            if (!left.contains(static_cast<int>(row)))
                shownFacts.push_back(std::move(facts[row]));
        facts = std::move(shownFacts);
        BuildRecord shownRecord =
            recordBeforeWriting(settings, copies, earlierRecord, keptCopies, shownCount, root);
        writeRecord(withPictures(shownRecord, fingerprints, factsRead));
        // The names the pages no longer need (the last view pages, an
        // overview page) were spared for rewriting: an earlier build's go now,
        // anything else there is the user's and stays.
        for (const std::string_view file : record.files()) {
            if (shownRecord.hasFile(file))
                continue;
            const std::string path = settings.outputFolder + std::string(file);
            std::error_code error;
            if (earlierRecord && earlierRecord->hasFile(file))
                std::filesystem::remove(path, error);
            else if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
                kept.push_back(path);
        }
        record = std::move(shownRecord);
    }

    // Step 6.
    if (modern) {
        writeModernPages(settings, pagePictures(shown.pictures, facts, fingerprints),
                         shown.rawNames, host, report);
    } else {
        writePageNumberPictures(settings, pageCount(settings, shownCount), host, jobs, report);
        writePages(settings, shown.pictures, shown.rawNames, host, report);
    }
    for (std::string& path :
         writeStyleSheetAndAssets(settings.outputFolder, styleSheet ? &*styleSheet : nullptr,
                                  modern ? FixedPictures::LeftOut : FixedPictures::Written))
        report.unwritten.push_back(std::move(path));
    const std::string rootPath = settings.outputFolder + std::string(kRootPageName);
    if (root == RootPage::Written) {
        if (!writeOutputFile(rootPath, gallery::rootPage(settings)))
            report.unwritten.push_back(rootPath);
    } else {
        kept.insert(std::upper_bound(kept.begin(), kept.end(), rootPath), rootPath);
    }

    // Step 7.
    report.outcome = BuildOutcome::Built;
    report.picturesMade = static_cast<int>(toMake.size());
    report.picturesReused = count - report.picturesMade;
    report.keptFiles = std::move(kept);
    report.galleryFiles = record.files().strings();
    for (std::size_t picture = 0; picture < fingerprints.size(); ++picture) {
        const std::optional<PictureFingerprint>& made = fingerprints[picture];
        const int number = static_cast<int>(picture);
        const std::string folder = std::string(kPictureFolder) + '/';
        if (made && made->viewStamp)
            report.knownContents[folder + viewPictureName(number)] = {made->view, *made->viewStamp};
        if (made && made->thumbnailStamp)
            report.knownContents[folder + thumbnailName(number)] = {made->thumbnail,
                                                                    *made->thumbnailStamp};
        if (made && made->sharp && made->sharp->viewStamp)
            report.knownContents[folder + sharpViewPictureName(number)] = {made->sharp->view,
                                                                           *made->sharp->viewStamp};
        if (made && made->sharp && made->sharp->thumbnailStamp)
            report.knownContents[folder + sharpThumbnailName(number)] = {
                made->sharp->thumbnail, *made->sharp->thumbnailStamp};
    }
    report.hold = std::move(hold);
    return report;
}

} // namespace

int buildJobs(const BuildOptions& options)
{
    if (options.jobs > 0)
        return options.jobs;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

BuildReport buildGallery(const GallerySettings& settings, const PictureList& pictures,
                         BuildHost& host, const BuildOptions& options)
{
    try {
        return build(settings, pictures, host, options);
    } catch (const std::exception& error) {
        // Running out of memory for the build's own lists is the only
        // expected way here; the form has been restored by then.
        const bool noMemory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
        host.showMessage(
            Notice::Problems, texts::kErrorTitle,
            std::string(texts::kBuildFailedText) +
                reasonText(noMemory ? Reason::NoMemoryForBuild : Reason::UnexpectedFault));
        return ended(BuildOutcome::Failed);
    }
}

} // namespace pf::gallery
