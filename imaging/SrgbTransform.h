#pragma once
// SrgbTransform: one conversion of pixel values from the colours an ICC
// profile describes to sRGB, made with Little CMS 2 for one pixel layout.
// Made once, then used by any number of threads at the same time.

#include "common/Result.h"
#include "imaging/Image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace pf::imaging {

// How the pixels handed to a transform are laid out, 8 bits a sample.
enum class PixelLayout {
    Rgb,          // R, G, B: an Image's rows
    Cmyk,         // C, M, Y, K with 255 as full ink
    CmykInverted, // C, M, Y, K with 0 as full ink: Adobe's JPEG files
};

// The way a transform converts, as convert() chooses it.
enum class ConversionPath {
    Identity,  // an sRGB profile (or one equal to it): the values stay as they are
    Matrix,    // an RGB matrix profile: our own tables and matrix (AVX2 where there is)
    GreyCurve, // a grey profile: one tone curve for every channel
    // Little CMS's general pixel path: CMYK and table-based profiles, and a
    // matrix profile the tables cannot serve.
    LittleCms,
};

class SrgbTransform {
public:
    // The transform from profile (the bytes of an ICC profile) to sRGB for
    // pixels of layout. Rgb takes an RGB profile, or a grey profile whose
    // tone curve then applies to each channel; the Cmyk layouts take a CMYK
    // profile. Fails with a short reason when the bytes are no readable
    // profile, the profile does not describe a device's colours (a device
    // link, an abstract profile), its colour space does not fit the layout,
    // or Little CMS cannot build the conversion.
    static Result<SrgbTransform> make(std::span<const std::uint8_t> profile, PixelLayout layout);

    SrgbTransform(SrgbTransform&&) noexcept;
    SrgbTransform& operator=(SrgbTransform&&) noexcept;
    ~SrgbTransform();

    PixelLayout layout() const { return m_layout; }

    // True when the conversion moves no 8-bit value by more than one level
    // (an sRGB profile, or one equal to it): callers leave the pixels alone.
    bool identity() const { return m_identity; }

    // The way convert() goes.
    ConversionPath path() const;

    // Converts pixels from in (laid out as layout()) to RGB at out (an
    // identity copies). For Rgb, in may equal out.
    void convert(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const;

    // Converts an RGB picture in place (layout Rgb).
    void convert(Image& image) const;

private:
    struct LcmsTransform;
    struct MatrixTables;
    SrgbTransform() = default;

    PixelLayout m_layout = PixelLayout::Rgb;
    bool m_identity = false;
    // One of: a Little CMS transform; for an RGB matrix profile (the kind
    // cameras and phones embed) the same conversion as three tables and a
    // matrix, which Little CMS computes and which run at a fraction of its
    // general pixel path's cost; for a grey profile its tone curve as one
    // table for every channel.
    std::unique_ptr<LcmsTransform> m_transform;
    std::unique_ptr<MatrixTables> m_matrix;
    std::unique_ptr<std::array<std::uint8_t, 256>> m_curve;
};

} // namespace pf::imaging
