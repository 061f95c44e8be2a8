#pragma once
// Part of imaging/store/: the numbered interface over the Image values,
// used by the window program (app/) and its tests; the build uses the values.
// ImageStore: the numbered image slots the application addresses pictures by,
// a thin layer over the Image values and the coder functions.
//
// - Slot numbers are chosen by the callers (0, 2, 3, 18, 83, 95, 500 + i...).
//   The table holds 0..N (N = 10 at first); creating a slot numbered >= N
//   raises N to that number + 10.
// - kUnnumbered (-1) asks for a new image outside the table. It is identified
//   by the value the creating call returns, which every operation accepts in
//   place of a slot number. Identities start at kFirstIdentity, far above any
//   slot number, so a growing table never swallows one.
// - One current image: set by loading, creating, selecting, scaling and
//   turning; read by currentImageWidth/Height and by drawing.
// - Results follow the numeric convention: an image handle (non-zero) or 0 on
//   failure; lastError() then says why.
//
// The store is a facade for the window program and is meant for one thread
// at a time; the functions on values beneath it are safe on any thread.

#include "common/Result.h"
#include "imaging/Image.h"
#include "imaging/ImageFormat.h"
#include "imaging/ImageSize.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace pf::imaging {

// Non-zero for a picture; 0 for none. For numbered slots a fresh handle is
// made for every new raster; for an unnumbered image it is its identity.
using ImageHandle = int;

constexpr int kUnnumbered = -1;
constexpr int kFirstIdentity = 1 << 30;
// Slot numbers above this are refused: they would only be typing errors.
constexpr int kLargestSlotNumber = (1 << 24) - 1;

// A four-character code stored little-endian: "JPEG" is 0x4745504A. Key 0
// selects the built-in BMP writer.
using EncoderKey = std::uint32_t;
constexpr EncoderKey makeEncoderKey(const char (&code)[5])
{
    return static_cast<EncoderKey>(static_cast<unsigned char>(code[0])) |
           static_cast<EncoderKey>(static_cast<unsigned char>(code[1])) << 8 |
           static_cast<EncoderKey>(static_cast<unsigned char>(code[2])) << 16 |
           static_cast<EncoderKey>(static_cast<unsigned char>(code[3])) << 24;
}
constexpr EncoderKey kBmpKey = 0;
constexpr EncoderKey kJpegKey = makeEncoderKey("JPEG");

// A decoder the store hands the pictures of its format to. BMP, icon, WebP
// and HEIF need none: the store reads them itself.
struct ImageDecoder {
    const char* name = "";
    ImageFormat format = ImageFormat::Jpeg;
    Result<Image> (*decode)(std::span<const std::uint8_t> bytes, SizeHint hint) = nullptr;
    Result<ImageSize> (*probe)(std::span<const std::uint8_t> bytes) = nullptr;
};

// An encoder found by its key when saving.
struct ImageEncoder {
    EncoderKey key = 0;
    Status (*encode)(const std::string& path, const Image& image, int quality) = nullptr;
};

ImageDecoder jpegDecoder();
ImageDecoder pngDecoder();
ImageEncoder jpegEncoder();

class ImageStore {
public:
    // Slots 0..10, all empty; the JPEG and PNG decoders and the JPEG encoder
    // registered in this order.
    ImageStore();

    // Registering a decoder (same decode function) or an encoder (same key)
    // a second time has no effect; of two decoders for one format the first
    // registered is asked.
    void registerDecoder(const ImageDecoder& decoder);
    void registerEncoder(const ImageEncoder& encoder);
    // Empties the decoder list (start-up does this before registering).
    void clearDecoders();

    // Loads a file by its content (sniffImageFormat): BMP and icons itself,
    // the other formats by their registered decoder; a format without one
    // fails. The slot becomes current and loses its previous
    // picture first, so a failed load leaves it empty. The hint lets a JPEG
    // decode at a reduced scale (see SizeHint).
    ImageHandle loadImageFile(int slot, const std::string& path, SizeHint hint = {});
    // The same from memory; on failure the slot keeps what it held and the
    // current image does not change.
    ImageHandle loadImageData(int slot, std::span<const std::uint8_t> data, SizeHint hint = {});
    // A black width x height picture, current. Sides must lie in 1..32767.
    ImageHandle createBlankImage(int slot, int width, int height);
    // Puts an already made picture into a slot, current; 0 for an empty one.
    ImageHandle storeImage(int slot, Image image);
    // Frees the slot's picture; -1, empty slots and unknown numbers are
    // ignored. An unnumbered image's record is removed.
    void releaseImage(int slot);
    // Makes the slot current; its handle, 0 when it is empty.
    ImageHandle selectImage(int slot);
    int currentImageWidth() const;
    int currentImageHeight() const;
    // Key 0 writes a 24-bit BMP; other keys go to the registered encoder
    // (quality 0..10 matters to JPEG only). 1 on success, 0 on failure.
    int saveImageFile(int slot, const std::string& path, EncoderKey key, int quality);

    // Scales the slot's picture in place (see scaleImage). The same size
    // returns the present handle and changes nothing, the current image
    // included; otherwise the slot becomes current. 0 for an empty slot or a
    // side outside 1..32767 (the slot is then unchanged).
    ImageHandle scaleImage(int slot, int width, int height);
    // A new unnumbered image holding the slot's picture turned clockwise by
    // angle degrees (normalised: 450 acts as 90, -90 as 270), made current;
    // returns its identity. 0 for an empty slot or an angle that is not a
    // multiple of 90; the source is never changed.
    ImageHandle rotateImageCopy(int slot, int angle);

    // The picture in a slot or unnumbered image; nullptr when empty.
    const Image* image(int slot) const;
    Image* image(int slot);
    // The picture a handle names (as shown by image controls); nullptr when
    // the handle is stale.
    const Image* imageByHandle(ImageHandle handle) const;
    Image* imageByHandle(ImageHandle handle);
    ImageHandle handleOf(int slot) const;
    Image* currentImage();
    ImageHandle currentHandle() const;
    // N: the largest slot number the table holds now.
    int lastSlotNumber() const { return m_lastSlot; }
    // Why the last failing call failed.
    const std::string& lastError() const { return m_lastError; }

private:
    struct Slot {
        Image image;
        ImageHandle handle = 0;
    };

    bool isSlotNumber(int number) const { return number >= 0 && number <= m_lastSlot; }
    // The record for a number: a table slot, or an existing unnumbered image.
    Slot* find(int number);
    const Slot* find(int number) const;
    // Takes the slot for a creating call (growing the table; -1 makes a new
    // unnumbered record); nullptr for a number that cannot be a slot.
    Slot* take(int& number);
    ImageHandle put(Slot& slot, int number, Image image);
    ImageHandle failWith(std::string reason);
    Result<Image> decode(std::span<const std::uint8_t> bytes, SizeHint hint) const;

    std::map<int, Slot> m_slots;
    std::map<int, Slot> m_unnumbered;
    int m_lastSlot = 10;
    int m_current = kNoCurrent;
    int m_nextHandle = kFirstIdentity;
    std::vector<ImageDecoder> m_decoders;
    std::vector<ImageEncoder> m_encoders;
    std::string m_lastError;

    static constexpr int kNoCurrent = -2;
};

} // namespace pf::imaging
