/*
 * Turns the picture bytes built into the program into window images: the five window pictures go
 * into their fixed ImageStore slots, and the icon sizes are decoded into a list. Each picture is
 * paired with its slot in a local table, so one loop does all the loading.
 */
#include "app/WindowPictures.h"

#include "imaging/Decode.h"
#include "pf_app_embedded.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace pf::app {

namespace {

// Ties a store slot to the built-in bytes and the length that fill it. The table in
// loadWindowPictures is made of these.
struct WindowPicture {
    int slot;
    const unsigned char* bytes;
    std::size_t size;
};

} // namespace

int loadWindowPictures(imaging::ImageStore& store)
{
    namespace pictures = window_pictures;
    const WindowPicture all[] = {
        {kBannerPictureSlot, pictures::Banner, pictures::BannerSize},
        {kOpenFolderPictureSlot, pictures::OpenFolderButton, pictures::OpenFolderButtonSize},
        {kAddPicturesPictureSlot, pictures::AddPicturesButton, pictures::AddPicturesButtonSize},
        {kPreviewPlaceholderPictureSlot, pictures::PreviewPlaceholder,
         pictures::PreviewPlaceholderSize},
        {kAboutPictureSlot, pictures::About, pictures::AboutSize},
    };
    int loaded = 0;
    // A picture counts as loaded when loadImageData returns non-zero. A failure is not reported;
    // it is only missing from the count, so all five give 5 and one bad picture gives 4.
    for (const WindowPicture& picture : all) {
        const std::span<const std::uint8_t> bytes(picture.bytes, picture.size);
        if (store.loadImageData(picture.slot, bytes) != 0)
            ++loaded;
    }
    return loaded;
}

std::vector<imaging::Image> windowIcons()
{
    namespace pictures = window_pictures;
    const std::span<const std::uint8_t> all[] = {
        {pictures::pictureforge_16, pictures::pictureforge_16Size},
        {pictures::pictureforge_32, pictures::pictureforge_32Size},
        {pictures::pictureforge_48, pictures::pictureforge_48Size},
        {pictures::pictureforge_64, pictures::pictureforge_64Size},
        {pictures::pictureforge_128, pictures::pictureforge_128Size},
    };
    std::vector<imaging::Image> icons;
    // A size that fails to decode is skipped. The list can then hold fewer than five icons, still
    // smallest first.
    for (const std::span<const std::uint8_t> bytes : all)
        if (Result<imaging::Image> icon = imaging::decodeImage(bytes))
            icons.push_back(std::move(*icon));
    return icons;
}

} // namespace pf::app
