#pragma once
// The five pictures the window carries inside the program: the banner, the
// faces of the two image buttons, the preview placeholder and the About
// picture. Start-up loads them into fixed image slots, where the window's
// controls and the About handler find them.

#include "imaging/Image.h"
#include "imaging/store/ImageStore.h"

#include <vector>

namespace pf::app {

inline constexpr int kBannerPictureSlot = 0;              // 685 x 60, kBanner
inline constexpr int kAddPicturesPictureSlot = 2;         // 60 x 32, kAddPictures
inline constexpr int kOpenFolderPictureSlot = 3;          // 100 x 32, kOpenFolder
inline constexpr int kPreviewPlaceholderPictureSlot = 18; // 150 x 150, kPreview
inline constexpr int kAboutPictureSlot = 83;              // 250 x 200, the About picture

// Loads the five pictures into their slots, in the order 0, 3, 2, 18, 83.
// Returns how many could be loaded (5 unless the program was built wrongly).
int loadWindowPictures(imaging::ImageStore& store);

// The program's icon for the window, in the sizes it carries (16 to 128
// pixels square), smallest first.
std::vector<imaging::Image> windowIcons();

} // namespace pf::app
