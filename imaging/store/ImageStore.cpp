#include "imaging/store/ImageStore.h"

#include "common/Reasons.h"
#include "imaging/Decode.h"
#include "imaging/Orientation.h"
#include "imaging/Scale.h"
#include "imaging/bmp/Bmp.h"
#include "imaging/detail/Allocate.h"
#include "imaging/detail/FileIo.h"
#include "imaging/jpeg/JpegCodec.h"
#include "imaging/png/PngCodec.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace pf::imaging {

namespace {

Result<Image> decodeJpegEntry(std::span<const std::uint8_t> bytes, SizeHint hint)
{
    return decodeJpeg(bytes, hint);
}

Result<Image> decodePngEntry(std::span<const std::uint8_t> bytes, SizeHint)
{
    return decodePng(bytes);
}

} // namespace

ImageDecoder jpegDecoder()
{
    return {"JPEG", ImageFormat::Jpeg, decodeJpegEntry, probeJpeg};
}
ImageDecoder pngDecoder()
{
    return {"PNG", ImageFormat::Png, decodePngEntry, probePng};
}
ImageEncoder jpegEncoder()
{
    return {kJpegKey, writeJpegFile};
}

ImageStore::ImageStore()
{
    registerDecoder(jpegDecoder());
    registerDecoder(pngDecoder());
    registerEncoder(jpegEncoder());
}

void ImageStore::registerDecoder(const ImageDecoder& decoder)
{
    if (!decoder.decode)
        return;
    for (const ImageDecoder& known : m_decoders)
        if (known.decode == decoder.decode)
            return;
    m_decoders.push_back(decoder);
}

void ImageStore::registerEncoder(const ImageEncoder& encoder)
{
    if (!encoder.encode || encoder.key == kBmpKey)
        return;
    for (const ImageEncoder& known : m_encoders)
        if (known.key == encoder.key)
            return;
    m_encoders.push_back(encoder);
}

void ImageStore::clearDecoders()
{
    m_decoders.clear();
}

ImageStore::Slot* ImageStore::find(int number)
{
    return const_cast<Slot*>(std::as_const(*this).find(number));
}

const ImageStore::Slot* ImageStore::find(int number) const
{
    if (isSlotNumber(number)) {
        const auto found = m_slots.find(number);
        return found == m_slots.end() ? nullptr : &found->second;
    }
    const auto found = m_unnumbered.find(number);
    return found == m_unnumbered.end() ? nullptr : &found->second;
}

ImageStore::Slot* ImageStore::take(int& number)
{
    if (number == kUnnumbered) {
        if (m_nextHandle == INT32_MAX)
            return nullptr;
        number = m_nextHandle++;
        return &m_unnumbered[number];
    }
    if (number >= 0 && number <= kLargestSlotNumber) {
        if (number >= m_lastSlot)
            m_lastSlot = number + 10;
        return &m_slots[number];
    }
    // Not a slot number: an existing unnumbered image may be reloaded.
    const auto found = m_unnumbered.find(number);
    return found == m_unnumbered.end() ? nullptr : &found->second;
}

ImageHandle ImageStore::put(Slot& slot, int number, Image image)
{
    slot.image = std::move(image);
    if (number >= kFirstIdentity)
        slot.handle = number; // an unnumbered image keeps its identity
    else if (m_nextHandle < INT32_MAX)
        slot.handle = m_nextHandle++;
    else
        slot.handle = 0;
    if (slot.handle == 0)
        slot.image = Image();
    return slot.handle;
}

ImageHandle ImageStore::failWith(std::string reason)
{
    m_lastError = std::move(reason);
    return 0;
}

Result<Image> ImageStore::decode(std::span<const std::uint8_t> bytes, SizeHint hint) const
{
    Result<ImageFormat> format = sniffImageFormat(bytes);
    if (!format)
        return fail(format.error());
    if (*format == ImageFormat::Bmp || *format == ImageFormat::Ico ||
        *format == ImageFormat::Webp || *format == ImageFormat::Heif)
        return decodeImage(bytes, hint);
    for (const ImageDecoder& decoder : m_decoders)
        if (decoder.format == *format)
            return decoder.decode(bytes, hint);
    return fail(Reason::UnknownPictureFormat);
}

ImageHandle ImageStore::loadImageFile(int slot, const std::string& path, SizeHint hint)
{
    Slot* record = take(slot);
    if (!record) {
        m_current = kNoCurrent;
        return failWith(reasonText(Reason::ImageNumberUnusable, {slot}));
    }
    m_current = slot;
    *record = Slot();
    Result<std::vector<std::uint8_t>> bytes = detail::readFile(path);
    Result<Image> decoded = bytes ? decode(*bytes, hint) : Result<Image>(fail(bytes.error()));
    if (!decoded) {
        if (slot >= kFirstIdentity)
            m_unnumbered.erase(slot);
        return failWith(decoded.error());
    }
    return put(*record, slot, std::move(decoded).value());
}

ImageHandle ImageStore::loadImageData(int slot, std::span<const std::uint8_t> data, SizeHint hint)
{
    Result<Image> decoded = decode(data, hint);
    if (!decoded)
        return failWith(decoded.error());
    return storeImage(slot, std::move(decoded).value());
}

ImageHandle ImageStore::createBlankImage(int slot, int width, int height)
{
    if (Status size = detail::checkSize(width, height, "Leer"); !size)
        return failWith(size.error());
    Image blank;
    try {
        blank = Image(width, height);
    } catch (const std::bad_alloc&) {
        return failWith(reasonText(Reason::NoMemoryForNewPicture));
    }
    return storeImage(slot, std::move(blank));
}

ImageHandle ImageStore::storeImage(int slot, Image image)
{
    if (image.empty())
        return failWith(reasonText(Reason::EmptyPictureCannotBeStored));
    Slot* record = take(slot);
    if (!record)
        return failWith(reasonText(Reason::ImageNumberUnusable, {slot}));
    m_current = slot;
    return put(*record, slot, std::move(image));
}

void ImageStore::releaseImage(int slot)
{
    if (slot == kUnnumbered)
        return;
    if (isSlotNumber(slot)) {
        m_slots.erase(slot);
        return;
    }
    m_unnumbered.erase(slot);
}

ImageHandle ImageStore::selectImage(int slot)
{
    m_current = slot;
    return handleOf(slot);
}

int ImageStore::currentImageWidth() const
{
    const Slot* slot = find(m_current);
    return slot ? slot->image.width() : 0;
}

int ImageStore::currentImageHeight() const
{
    const Slot* slot = find(m_current);
    return slot ? slot->image.height() : 0;
}

int ImageStore::saveImageFile(int slot, const std::string& path, EncoderKey key, int quality)
{
    const Image* picture = image(slot);
    if (!picture)
        return failWith(reasonText(Reason::ImageIsEmpty, {slot}));
    if (path.empty())
        return failWith(reasonText(Reason::NoFileName));
    Status written;
    if (key == kBmpKey) {
        written = writeBmpFile(path, *picture);
    } else {
        const auto encoder =
            std::find_if(m_encoders.begin(), m_encoders.end(),
                         [key](const ImageEncoder& known) { return known.key == key; });
        if (encoder == m_encoders.end())
            return failWith(reasonText(Reason::NoEncoderForFileType));
        written = encoder->encode(path, *picture, quality);
    }
    if (!written)
        return failWith(written.error());
    return 1;
}

ImageHandle ImageStore::scaleImage(int slot, int width, int height)
{
    Slot* record = find(slot);
    if (!record || record->handle == 0)
        return failWith(reasonText(Reason::ImageIsEmpty, {slot}));
    if (width == record->image.width() && height == record->image.height())
        return record->handle;
    Image scaled = imaging::scaleImage(record->image, width, height);
    if (scaled.empty())
        return failWith(reasonText(Reason::CannotScaleTo, {width, height}));
    m_current = slot;
    return put(*record, slot, std::move(scaled));
}

ImageHandle ImageStore::rotateImageCopy(int slot, int angle)
{
    const Image* source = image(slot);
    if (!source)
        return failWith(reasonText(Reason::ImageIsEmpty, {slot}));
    if (normaliseAngle(angle) % 90 != 0)
        return failWith(reasonText(Reason::CannotTurnBy, {angle}));
    Image turned = transformImage(*source, turnBy(angle));
    if (turned.empty())
        return failWith(reasonText(Reason::CannotTurnBy, {angle}));
    return storeImage(kUnnumbered, std::move(turned));
}

const Image* ImageStore::image(int slot) const
{
    const Slot* record = find(slot);
    return record && record->handle != 0 ? &record->image : nullptr;
}

Image* ImageStore::image(int slot)
{
    return const_cast<Image*>(std::as_const(*this).image(slot));
}

const Image* ImageStore::imageByHandle(ImageHandle handle) const
{
    if (handle == 0)
        return nullptr;
    if (const auto found = m_unnumbered.find(handle); found != m_unnumbered.end())
        return &found->second.image;
    for (const auto& [number, slot] : m_slots)
        if (slot.handle == handle)
            return &slot.image;
    return nullptr;
}

Image* ImageStore::imageByHandle(ImageHandle handle)
{
    return const_cast<Image*>(std::as_const(*this).imageByHandle(handle));
}

ImageHandle ImageStore::handleOf(int slot) const
{
    const Slot* record = find(slot);
    return record ? record->handle : 0;
}

Image* ImageStore::currentImage()
{
    return image(m_current);
}

ImageHandle ImageStore::currentHandle() const
{
    return handleOf(m_current);
}

} // namespace pf::imaging
