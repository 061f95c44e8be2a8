/*
 * Makes the names and relative paths of every gallery file, recognises those names again when an
 * earlier gallery is cleaned up, and works out the paging. The name makers all go through
 * numbered, and isGalleryFileName checks a name against the same prefixes and suffixes through
 * isNumbered. galleryFiles composes the name makers in the order a build writes its files, while
 * the path helpers join folders and names with "/". Page numbers come from rows times columns in
 * the settings.
 */
#include "gallery/OutputTree.h"

#include "common/TextEncoding.h"
#include "gallery/GallerySettings.h"

#include <algorithm>

namespace pf::gallery {

namespace {

std::string numbered(std::string_view prefix, int number, std::string_view suffix)
{
    std::string name(prefix);
    name += std::to_string(number);
    name += suffix;
    return name;
}

// True when text is "<prefix><number><suffix>", the number decimal without
// leading zeros.
bool isNumbered(std::string_view text, std::string_view prefix, std::string_view suffix)
{
    // A name needs at least one digit: "img.jpg" is exactly prefix plus suffix and fails.
    if (text.size() <= prefix.size() + suffix.size() || !text.starts_with(prefix) ||
        !text.ends_with(suffix))
        return false;
    const std::string_view digits =
        text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    // "img07.jpg" is refused and "img0.jpg" accepted, matching what std::to_string produces.
    if (digits.size() > 1 && digits.front() == '0')
        return false;
    // Digits only: "img12-2x.jpg" checked against "img" and ".jpg" leaves "12-2x" and fails, and
    // "imgklein3.jpg" checked against "img" leaves "klein3"; each name thus matches only its own
    // form.
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string joined(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

} // namespace

std::vector<std::string> galleryFiles(const GallerySettings& settings, int pictureCount,
                                      const std::vector<std::string>& rawCopyNames, RootPage root)
{
    // The design is read once, and it decides both the 2x twins and the classic page-number and
    // fixed pictures.
    const bool modern = pageDesignOf(settings) == PageDesign::Modern;
    std::vector<std::string> files;
    for (int picture = 0; picture < pictureCount; ++picture) {
        files.push_back(joined(kPictureFolder, viewPictureName(picture)));
        files.push_back(joined(kPictureFolder, thumbnailName(picture)));
        if (modern) {
            files.push_back(joined(kPictureFolder, sharpViewPictureName(picture)));
            files.push_back(joined(kPictureFolder, sharpThumbnailName(picture)));
        }
    }
    // pageCount is at least 1, so even 0 pictures list vorsch0.html, plus seite0.jpg in the
    // classic design.
    const int pages = pageCount(settings, pictureCount);
    if (!modern) {
        for (int page = 0; page < pages; ++page)
            files.push_back(joined(kPictureFolder, pageNumberPictureName(page)));
    }
    for (int page = 0; page < pages; ++page)
        files.push_back(joined(kPageFolder, overviewPageName(page)));
    // View pages go into the picture folder, next to their pictures, not into the page folder.
    for (int picture = 0; picture < pictureCount; ++picture)
        files.push_back(joined(kPictureFolder, viewPageName(picture)));
    if (settings.useStyleSheet)
        files.push_back(joined(kPageFolder, kStyleSheetName));
    if (modern) {
        files.push_back(joined(kPageFolder, kModernStyleName));
        files.push_back(joined(kPageFolder, kModernScriptName));
    } else {
        for (const std::string_view name :
             {kForwardPictureName, kBackPictureName, kOverviewLinkPictureName, kRulePictureName})
            files.push_back(joined(kPictureFolder, name));
    }
    // The root page has no folder part; it lies directly in the output folder.
    if (root == RootPage::Written)
        files.emplace_back(kRootPageName);
    // Source-file copies keep the names given by the caller.
    for (const std::string& name : rawCopyNames)
        files.push_back(joined(kRawFolder, name));
    return files;
}

bool isGalleryFileName(std::string_view folder, std::string_view name)
{
    if (folder == kPictureFolder) {
        return isNumbered(name, "img", ".jpg") || isNumbered(name, "imgklein", ".jpg") ||
               isNumbered(name, "img", "-2x.jpg") || isNumbered(name, "imgklein", "-2x.jpg") ||
               isNumbered(name, "view", ".html") || isNumbered(name, "seite", ".jpg") ||
               name == kForwardPictureName || name == kBackPictureName ||
               name == kOverviewLinkPictureName || name == kRulePictureName;
    }
    // In the page folder, only the overview pages and the three fixed names count.
    if (folder == kPageFolder)
        return isNumbered(name, "vorsch", ".html") || name == kStyleSheetName ||
               name == kModernStyleName || name == kModernScriptName;
    // Any other folder, "roh" included, holds no name of the gallery's own form.
    return false;
}

std::string viewPictureName(int picture)
{
    return numbered("img", picture, ".jpg");
}
std::string thumbnailName(int picture)
{
    return numbered("imgklein", picture, ".jpg");
}
std::string viewPageName(int picture)
{
    return numbered("view", picture, ".html");
}
std::string overviewPageName(int page)
{
    return numbered("vorsch", page, ".html");
}
std::string pageNumberPictureName(int page)
{
    return numbered("seite", page, ".jpg");
}
std::string sharpViewPictureName(int picture)
{
    return numbered("img", picture, "-2x.jpg");
}
std::string sharpThumbnailName(int picture)
{
    return numbered("imgklein", picture, "-2x.jpg");
}

std::string outputSubfolder(std::string_view outputFolder, std::string_view folder)
{
    std::string path(outputFolder);
    if (path.empty() || path.back() != '/')
        path += '/';
    path += folder;
    return path;
}

std::string outputPath(std::string_view outputFolder, std::string_view folder,
                       std::string_view name)
{
    std::string path = outputSubfolder(outputFolder, folder);
    path += '/';
    path += name;
    return path;
}

// Overview page 0 exists for every picture count, so this address always names a written page.
std::string galleryStartAddress(std::string_view outputFolder)
{
    const std::string path = outputPath(outputFolder, kPageFolder, overviewPageName(0));
    return text::fileAddress(path);
}

int picturesPerPage(const GallerySettings& settings)
{
    return settings.rows * settings.columns;
}

int lastPageIndex(const GallerySettings& settings, int pictureCount)
{
    // Example: rows 3 and columns 4 give 12 per page; 12 pictures give (12 - 1) / 12 = 0, a single
    // page, and 13 pictures give 1.
    if (pictureCount <= 0)
        return 0;
    return (pictureCount - 1) / picturesPerPage(settings);
}

int pageCount(const GallerySettings& settings, int pictureCount)
{
    return lastPageIndex(settings, pictureCount) + 1;
}

int pageOfPicture(const GallerySettings& settings, int picture)
{
    // With 12 per page, pictures 0 to 11 lie on page 0 and picture 12 on page 1, which agrees with
    // lastPageIndex.
    return picture / picturesPerPage(settings);
}

} // namespace pf::gallery
