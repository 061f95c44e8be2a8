#include "app/WindowPictures.h"

#include "pf_app_embedded.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace pf::app {

namespace {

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
    for (const WindowPicture& picture : all) {
        const std::span<const std::uint8_t> bytes(picture.bytes, picture.size);
        if (store.loadImageData(picture.slot, bytes) != 0)
            ++loaded;
    }
    return loaded;
}

} // namespace pf::app
