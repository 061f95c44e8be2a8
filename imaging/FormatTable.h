#pragma once
// The table of picture formats: one row per format holding everything the
// rest of imaging asks of a format, the way an image viewer keeps one row of
// { sniff, decode } per format. Telling the format (sniffImageFormat),
// probing and decoding (Decode.h), reading the embedded metadata
// (EmbeddedMetadata.h), estimating a decoder's memory and turning a file
// (TurnedPicture.h) all look up the row and call it; none of them names a
// format.
//
// A new format adds its enumerator to ImageFormat, a folder of its own
// beside jpeg/, png/, bmp/, webp/ and heif/, and its row in FormatTable.cpp.

#include "common/Reasons.h"
#include "common/Result.h"
#include "imaging/EmbeddedMetadata.h"
#include "imaging/Image.h"
#include "imaging/ImageFormat.h"
#include "imaging/ImageSize.h"
#include "imaging/InkConversion.h"
#include "imaging/MetadataBlocks.h"
#include "imaging/RowReceiver.h"
#include "imaging/TurnedPicture.h"

#include <cstdint>
#include <span>
#include <vector>

namespace pf::imaging {

// What a decode asks of a format's decoder beyond the bytes.
struct DecodeRequest {
    // The size the picture as stored should at least keep; a decoder that
    // can decode smaller (JPEG's DCT scales, WebP's own scaling) may, the
    // others ignore it.
    SizeHint hint;
    // The conversion of the file's colour profile for a decoder whose files
    // may store ink (CMYK); nullptr without a profile. Others ignore it.
    InkConversion* inks = nullptr;
};

struct FormatRow {
    using Bytes = std::span<const std::uint8_t>;

    ImageFormat format = ImageFormat::Bmp;
    const char* name = ""; // as reasons and messages name the format: "JPEG", "WebP"
    // True when the bytes start with the format's signature; the rest of
    // the file may still be broken.
    bool (*sniff)(Bytes bytes) = nullptr;
    // The size as stored, before any EXIF orientation, from the headers
    // alone.
    Result<ImageSize> (*probe)(Bytes bytes) = nullptr;
    // The pixels as stored.
    Result<Image> (*decode)(Bytes bytes, const DecodeRequest& request) = nullptr;
    // The pixels as stored, handed on row by row (see RowReceiver.h), for a
    // format whose decoder need not hold the whole picture; nullptr for the
    // others.
    Status (*decodeRows)(Bytes bytes, RowReceiver& receiver) = nullptr;
    // Whether decodeRows holds no whole picture for these bytes (its header
    // suffices); nullptr when it never does.
    bool (*readsRowByRow)(Bytes bytes) = nullptr;
    // Fills in the orientation and profile the file holds; nullptr for a
    // format that holds neither.
    void (*readMetadata)(Bytes file, EmbeddedMetadata& metadata, ProfileWanted profile) = nullptr;
    // The bytes a pixel the decoder holds of its own beside the decoded
    // picture at its peak; nullptr for none (see decoderScratchBytes).
    int (*scratchPerPixel)(Bytes bytes) = nullptr;
    // The file turned clockwise by angle (0, 90, 180 or 270) in its own
    // format; nullptr for a format that cannot be turned, and then
    // cannotTurn says why (its text may name the format).
    Result<TurnedPicture> (*turn)(Bytes bytes, int angle) = nullptr;
    Reason cannotTurn = Reason::NotTurnableFormat;
    // The blocks that may hold the place the picture was taken
    // (MetadataBlocks.h), and their removal from the whole file, true when
    // it changed; nullptr for a format that holds no metadata (see
    // LocationRemoval.h).
    Result<std::vector<MetadataBlock>> (*locationBlocks)(Bytes file) = nullptr;
    Result<bool> (*removeLocation)(std::vector<std::uint8_t>& file) = nullptr;
};

// Every row, in the order their signatures are tried.
std::span<const FormatRow> formatRows();

// The first row whose signature the bytes carry. Fails with Reason::EmptyFile
// for no bytes and with Reason::UnknownPictureFormat when no row matches.
Result<const FormatRow*> formatRowOf(std::span<const std::uint8_t> bytes);

} // namespace pf::imaging
