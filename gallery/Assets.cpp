/*
 * Serves the carried pictures as spans over embedded byte arrays and writes the style sheet and
 * those pictures into the output tree. Paths come from outputPath, bytes go through
 * writeOutputFile, and each failed path is gathered for the caller.
 */
#include "gallery/Assets.h"

#include "gallery/OutputFile.h"
#include "gallery/OutputTree.h"

#include <array>

#include "pf_gallery_embedded.h"

namespace pf::gallery {

namespace {

std::span<const unsigned char> carried(const unsigned char* data, std::size_t size)
{
    return {data, size};
}

} // namespace

std::span<const CarriedPicture> fixedPictures()
{
    // Built once, on the first call; the returned span points into this static table for the rest
    // of the run.
    static const std::array<CarriedPicture, 4> pictures = {{
        {kForwardPictureName, carried(assets::vor, assets::vorSize)},
        {kBackPictureName, carried(assets::zurueck, assets::zurueckSize)},
        {kOverviewLinkPictureName, carried(assets::vorsch, assets::vorschSize)},
        {kRulePictureName, carried(assets::hr, assets::hrSize)},
    }};
    return pictures;
}

std::span<const unsigned char> pageNumberBackground()
{
    return carried(assets::PageNumberBackground, assets::PageNumberBackgroundSize);
}

std::vector<std::string> writeStyleSheetAndAssets(const std::string& outputFolder,
                                                  const std::string* styleSheet,
                                                  FixedPictures fixed)
{
    std::vector<std::string> failed;
    // Every write goes through here, so both the style sheet and the pictures land in one failure
    // list.
    const auto write = [&](std::string_view folder, std::string_view name, std::string_view bytes) {
        const std::string path = outputPath(outputFolder, folder, name);
        if (!writeOutputFile(path, bytes))
            failed.push_back(path);
    };
    if (styleSheet)
        write(kPageFolder, kStyleSheetName, *styleSheet);
    // With the pictures left out and no style sheet given, nothing is written and the list comes
    // back empty.
    if (fixed == FixedPictures::LeftOut)
        return failed;
    for (const CarriedPicture& picture : fixedPictures()) {
        // The unsigned bytes are only viewed as chars for writeOutputFile; nothing is copied.
        write(kPictureFolder, picture.name,
              {reinterpret_cast<const char*>(picture.bytes.data()), picture.bytes.size()});
    }
    return failed;
}

} // namespace pf::gallery
