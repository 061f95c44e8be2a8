#pragma once
// ImageSize and SizeHint: a picture's true size as its header states it, and
// the smallest size a caller needs from a decode (shrink on load).

namespace pf::imaging {

struct ImageSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

// Asks a decoder for a picture at least minWidth x minHeight pixels large.
// A JPEG decoder then decodes at the smallest DCT scale M/8 (M = 1..8) whose
// output is still at least that large on both sides; a still WebP comes out
// at the smallest size of its shape that covers the hint (libwebp scales as
// it decodes); other formats, and a hint of {0, 0} (the default), give the
// full size. The result may thus be
// larger than the hint, never smaller unless the picture itself is smaller.
// Compute the hint from the true size (probeImageSize) and scale the decoded
// picture to the exact target afterwards.
struct SizeHint {
    int minWidth = 0;
    int minHeight = 0;
    bool none() const { return minWidth <= 0 && minHeight <= 0; }
};

} // namespace pf::imaging
