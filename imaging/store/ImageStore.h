#pragma once
// Part of imaging/store/: the numbered interface over the Image values, used
// by the window program (app/) and its tests; the build uses the values.
// ImageStore: the numbered image slots the window program keeps its own
// pictures in. Start-up loads the pictures the program carries (the banner,
// the faces of the image buttons, the preview placeholder, the About
// picture) into the slots its controls and handlers name, and they read
// them back from there.
//
// - Slot numbers are chosen by the callers (0, 2, 3, 18, 83...), any of
//   0..kLargestSlotNumber.
// - Results follow the numeric convention: an image handle (non-zero) or 0 on
//   failure.
//
// The store is meant for one thread at a time; the functions on values
// beneath it are safe on any thread.

#include "imaging/Image.h"

#include <cstdint>
#include <map>
#include <span>

namespace pf::imaging {

// Non-zero for a picture; 0 for none. A fresh handle is made for every
// picture a slot takes.
using ImageHandle = int;

// Slot numbers above this are refused: they would only be typing errors.
constexpr int kLargestSlotNumber = (1 << 24) - 1;

class ImageStore {
public:
    // Decodes data by its content (see decodeImage) into the slot, in place
    // of what it held. 0 when slot is no slot number or the data does not
    // decode; the slot then keeps what it held.
    ImageHandle loadImageData(int slot, std::span<const std::uint8_t> data);

    // The picture in a slot; nullptr when it is empty.
    const Image* image(int slot) const;

private:
    struct Slot {
        Image image;
        ImageHandle handle = 0;
    };

    std::map<int, Slot> m_slots;
    ImageHandle m_nextHandle = 1;
};

} // namespace pf::imaging
