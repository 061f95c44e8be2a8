#pragma once
// ColourTransforms: the colour transforms of the pictures decoded during one
// build, made once for each distinct profile and pixel layout and shared by
// every thread that decodes. A damaged profile is tried once too: later
// pictures with the same bytes get the same reason at once.
//
// Profiles are told apart by a 128-bit hash of their bytes. The cache holds
// the last kMaxEntries of them: a build rarely sees more than a handful of
// profiles (one per camera or phone), and a folder where every picture
// brings a profile of its own must not gather transforms without end.

#include "common/Result.h"
#include "imaging/SrgbTransform.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace pf::imaging {

using SharedSrgbTransform = std::shared_ptr<const SrgbTransform>;

class ColourTransforms {
public:
    static constexpr std::size_t kMaxEntries = 64;

    // The transform for these profile bytes and layout, made on the first
    // request; the reason when the profile cannot be used (see
    // SrgbTransform::make). Safe to call from any thread.
    Result<SharedSrgbTransform> find(std::span<const std::uint8_t> profile, PixelLayout layout);

    // How many transforms (usable or not) were made so far.
    std::size_t made() const;

private:
    struct Entry {
        std::uint64_t low = 0, high = 0; // the profile's hash
        PixelLayout layout = PixelLayout::Rgb;
        SharedSrgbTransform transform; // null when the profile is unusable
        std::string reason;
    };

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries; // oldest first
    std::size_t m_made = 0;
};

// The transform from the cache when there is one, else made for this use.
Result<SharedSrgbTransform> srgbTransformFor(ColourTransforms* transforms,
                                             std::span<const std::uint8_t> profile,
                                             PixelLayout layout);

} // namespace pf::imaging
