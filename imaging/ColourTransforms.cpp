/*
 * Keeps a bounded, mutex-guarded list of sRGB transforms, keyed by a 128-bit XXH3 hash of the
 * profile bytes together with the pixel layout. find looks a transform up and makes it on a miss,
 * remembering failures as well. srgbTransformFor uses the cache only when one is given.
 */
#include "imaging/ColourTransforms.h"

#include "common/Reasons.h"

#include <new>

#include <xxhash.h>

namespace pf::imaging {

namespace {

Result<SharedSrgbTransform> makeShared(std::span<const std::uint8_t> profile, PixelLayout layout)
{
    Result<SrgbTransform> made = SrgbTransform::make(profile, layout);
    if (!made)
        return fail(made.error());
    try {
        // An allocation failure here becomes the same reason as an unusable profile instead of
        // escaping as an exception.
        return SharedSrgbTransform(std::make_shared<const SrgbTransform>(std::move(made).value()));
    } catch (const std::bad_alloc&) {
        return fail(Reason::ColourProfileNotConvertible);
    }
}

} // namespace

Result<SharedSrgbTransform> ColourTransforms::find(std::span<const std::uint8_t> profile,
                                                   PixelLayout layout)
{
    // Hashed before locking, so other threads wait only for the search and any making.
    const XXH128_hash_t hash = XXH3_128bits(profile.data(), profile.size());
    // Made under the lock, so a profile that several pictures bring at once
    // is still made once; the others wait the millisecond it takes.
    const std::lock_guard lock(m_mutex);
    for (const Entry& entry : m_entries) {
        if (entry.low == hash.low64 && entry.high == hash.high64 && entry.layout == layout) {
            // A remembered failure returns its stored reason without trying the bytes again.
            if (!entry.transform)
                return fail(entry.reason);
            return entry.transform;
        }
    }
    Result<SharedSrgbTransform> made = makeShared(profile, layout);
    ++m_made;
    try {
        // With 64 entries, a 65th new profile drops the oldest. If that profile comes back, it is
        // made again and counted again.
        if (m_entries.size() >= kMaxEntries)
            m_entries.erase(m_entries.begin());
        m_entries.push_back(
            {hash.low64, hash.high64, layout, made ? *made : nullptr, made ? "" : made.error()});
    } catch (const std::bad_alloc&) {
        // Not remembered: the next picture with this profile makes it again.
    }
    return made;
}

std::size_t ColourTransforms::made() const
{
    const std::lock_guard lock(m_mutex);
    return m_made;
}

Result<SharedSrgbTransform> srgbTransformFor(ColourTransforms* transforms,
                                             std::span<const std::uint8_t> profile,
                                             PixelLayout layout)
{
    if (transforms)
        return transforms->find(profile, layout);
    return makeShared(profile, layout);
}

} // namespace pf::imaging
