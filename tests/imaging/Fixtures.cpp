/*
 * Builds test pictures and encoded files in memory: pattern functions fill Image values, while
 * makeJpeg, makePng and makeHeif drive libjpeg, libpng and libheif directly and collect their
 * output into a Bytes vector. The Image overloads of makeJpeg and makePng turn an Image into raw
 * samples and call the sample-based overload. withNclxBox edits a HEIF file that was already
 * written: it inserts a colour property, then patches the sizes of the enclosing boxes and the
 * file offsets in iloc so that the item data is still found. The remaining helpers place pixels
 * for an EXIF orientation, read and write whole files, and create a temporary folder.
 */
#include "tests/imaging/Fixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include <jpeglib.h>
#include <libheif/heif.h>
#include <png.h>

namespace pf::imaging::testing {

Image gradient(int width, int height)
{
    Image image(width, height);
    // Each channel scales its coordinate onto 0..255, and max(1, …) keeps a width or height of 1
    // from dividing by zero. For width 5, x = 4 gives 4 * 255 / 4 = 255 and x = 2 gives 510 / 4 =
    // 127.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y,
                Rgb{static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1)),
                    static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1)),
                    static_cast<std::uint8_t>((x + y) * 255 / std::max(1, width + height - 2))});
    return image;
}

Image filled(int width, int height, Rgb colour)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colour);
    return image;
}

Image distinctPixels(int width, int height)
{
    Image image(width, height);
    // The casts wrap at 256, so red and green repeat every 256 columns or rows. Blue is x*7 + y*13
    // mod 256; for example, pixel (2, 3) gets 14 + 39 = 53.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                               static_cast<std::uint8_t>(x * 7 + y * 13)});
    return image;
}

int maxDifference(const Image& a, const Image& b)
{
    // Pictures of different sizes return 1000, which is above any real channel difference (at most
    // 255), so any tolerance check fails.
    if (a.width() != b.width() || a.height() != b.height())
        return 1000;
    int worst = 0;
    // Walks every byte of the pixel data, so each channel of each pixel counts once.
    for (std::size_t i = 0; i < a.byteSize(); ++i)
        worst = std::max(worst, std::abs(int(a.data()[i]) - int(b.data()[i])));
    return worst;
}

Bytes makeJpeg(int width, int height, const Bytes& samples, const JpegOptions& options)
{
    // Follows the libjpeg sequence of create, destination, input format, defaults, tuning, start,
    // scanlines, finish and destroy. Errors go to jpeg_std_error's handler, which ends the process
    // rather than throwing.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = options.components;
    // in_color_space must be set before jpeg_set_defaults, because the defaults for the output
    // colour space and components are chosen from it.
    info.in_color_space = options.components == 1   ? JCS_GRAYSCALE
                          : options.components == 4 ? JCS_CMYK
                                                    : JCS_RGB;
    jpeg_set_defaults(&info);
    // The Adobe marker flag is assigned after jpeg_set_colorspace, which sets that flag itself for
    // CMYK and would otherwise override the option.
    if (options.components == 4) {
        jpeg_set_colorspace(&info, JCS_CMYK);
        info.write_Adobe_marker = options.adobeMarker ? TRUE : FALSE;
    }
    jpeg_set_quality(&info, options.quality, TRUE);
    // The chroma components keep the default sampling factor of 1, so lumaSampling 2 halves chroma
    // in both directions (4:2:0) and 1 keeps it whole (4:4:4).
    if (options.components == 3) {
        info.comp_info[0].h_samp_factor = options.lumaSampling;
        info.comp_info[0].v_samp_factor = options.lumaSampling;
    }
    if (options.progressive)
        jpeg_simple_progression(&info);
    // A custom script is assigned after jpeg_simple_progression, so it wins when both are asked
    // for. info.scan_info points into script, which stays alive until compression finishes because
    // it is local to this function.
    std::vector<jpeg_scan_info> script;
    for (const JpegScan& scan : options.scans) {
        jpeg_scan_info entry{};
        entry.comps_in_scan = static_cast<int>(scan.components.size());
        std::copy(scan.components.begin(), scan.components.end(), entry.component_index);
        // A band of 0..0 is DC only and 1..63 covers the AC coefficients; Ah and Al are the
        // successive approximation bits of this pass.
        entry.Ss = scan.first;
        entry.Se = scan.last;
        entry.Ah = scan.high;
        entry.Al = scan.low;
        script.push_back(entry);
    }
    if (!script.empty()) {
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    }
    info.arith_code = options.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    // Each row of samples is width × components bytes. For example, width 8 with 3 components
    // gives 24 bytes per row, so row 2 starts at byte 48.
    const std::size_t stride =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(options.components);
    // Writes one row per call; next_scanline advances as libjpeg accepts each row.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // jpeg_mem_dest allocated the buffer with malloc, so it is copied out and then released with
    // free.
    Bytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

Bytes makeJpeg(const Image& image, const JpegOptions& options)
{
    // Always writes RGB whatever components the options hold, and reads the image bytes as width ×
    // 3 per row.
    JpegOptions rgb = options;
    rgb.components = 3;
    return makeJpeg(image.width(), image.height(),
                    Bytes(image.data(), image.data() + image.byteSize()), rgb);
}

namespace {

// libpng write callback: the io pointer set by png_set_write_fn is the output Bytes, and each
// block of encoded data is appended to it.
void appendToVector(png_structp png, png_bytep data, std::size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output goes to memory, so flushing has nothing to do.
void flushNothing(png_structp) {}

} // namespace

Bytes makePng(int width, int height, const std::vector<int>& samples, const PngOptions& options)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back to this point, and that path throws.
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("libpng could not write the fixture");
    png_set_write_fn(png, &out, appendToVector, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 options.bitDepth, options.colourType,
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Palette bytes are grouped into RGB triples, and a trailing one or two bytes are dropped; for
    // example, 7 bytes give 2 entries.
    for (std::size_t i = 0; i + 2 < options.palette.size(); i += 3)
        palette.push_back({options.palette[i], options.palette[i + 1], options.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!options.transparency.empty()) {
        // For a palette image, tRNS holds one alpha value per entry. For other colour types it
        // holds one transparent colour, taken from the first byte and copied to gray, red, green
        // and blue alike.
        if (options.colourType == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, options.transparency.data(),
                         static_cast<int>(options.transparency.size()), nullptr);
        } else {
            png_color_16 colour{};
            colour.gray = options.transparency[0];
            colour.red = options.transparency[0];
            colour.green = options.transparency[0];
            colour.blue = options.transparency[0];
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    // The header chunks must be written before any image rows.
    png_write_info(png, info);
    // Channels per pixel follow the colour type; grey and palette fall to the default of 1.
    int channels = 1;
    switch (options.colourType) {
    case PNG_COLOR_TYPE_RGB:
        channels = 3;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        channels = 4;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        channels = 2;
        break;
    default:
        channels = 1;
        break;
    }
    // libpng computes the row size from the width, depth and colour type, so packed low-depth rows
    // get their exact length. The rows start zeroed, which the OR packing below relies on.
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<Bytes> rows(static_cast<std::size_t>(height), Bytes(rowBytes, 0));
    const int perRow = width * channels;
    for (int y = 0; y < height; ++y) {
        Bytes& row = rows[static_cast<std::size_t>(y)];
        for (int i = 0; i < perRow; ++i) {
            // samples is flat: row y starts at y × width × channels.
            const int value = samples[static_cast<std::size_t>(y * perRow + i)];
            if (options.bitDepth == 16) {
                // 16-bit samples are stored big-endian, high byte first.
                row[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>(value >> 8);
                row[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::uint8_t>(value);
            } else if (options.bitDepth == 8) {
                row[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
            } else {
                // Depths below 8 pack several samples into each byte, starting from the most
                // significant bits. At depth 2, perByte is 4, so sample i = 5 goes to byte 1 with
                // shift 8 - 2 * (1 + 1) = 4.
                const int perByte = 8 / options.bitDepth;
                const int shift = 8 - options.bitDepth * (i % perByte + 1);
                row[static_cast<std::size_t>(i / perByte)] |=
                    static_cast<std::uint8_t>(value << shift);
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows)
        pointers.push_back(row.data());
    // png_write_image sets up Adam7 interlacing itself when it was requested, taking all rows at
    // once.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes makePng(const Image& image)
{
    // Uses the default PngOptions, 8-bit RGB, with one int per channel in row order.
    std::vector<int> samples;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Rgb p = image.pixel(x, y);
            samples.insert(samples.end(), {p.r, p.g, p.b});
        }
    return makePng(image.width(), image.height(), samples, {});
}

namespace {

heif_error appendTo(heif_context*, const void* data, std::size_t size, void* userdata)
{
    // libheif writer callback: userdata is the Bytes given to heif_context_write, and each block
    // is appended to it. It always reports success.
    auto* out = static_cast<Bytes*>(userdata);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

Bytes makeHeif(const Image& image, const HeifOptions& options)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* picture = nullptr;
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    Bytes out;
    // The && chain runs the three set-up steps in order and stops at the first failure. made is
    // false, and out stays empty, when libheif has no encoder for the format.
    const bool made =
        heif_context_get_encoder_for_format(
            context, options.avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder)
                .code == heif_error_Ok &&
        heif_image_create(image.width(), image.height(), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &picture)
                .code == heif_error_Ok &&
        heif_image_add_plane(picture, heif_channel_interleaved, image.width(), image.height(), 8)
                .code == heif_error_Ok;
    if (made) {
        int stride = 0;
        // The plane's stride may exceed an image row, so rows are copied one by one:
        // image.stride() bytes go to offset stride × y in the plane.
        std::uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(plane + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y),
                        image.row(y), image.stride());
        heif_nclx_color_profile_set_color_primaries(nclx,
                                                    static_cast<std::uint16_t>(options.primaries));
        heif_nclx_color_profile_set_transfer_characteristics(
            nclx, static_cast<std::uint16_t>(options.transfer));
        // Matrix coefficients RGB/GBR with the full range flag mark the samples as plain RGB, to
        // match the lossless encoding below.
        nclx->matrix_coefficients = heif_matrix_coefficients_RGB_GBR;
        nclx->full_range_flag = 1;
        heif_image_set_nclx_color_profile(picture, nclx);
        // Lossless mode with 4:4:4 chroma keeps every pixel exact.
        heif_encoder_set_lossless(encoder, 1);
        heif_encoder_set_parameter_string(encoder, "chroma", "444");
        heif_encoding_options* encoding = heif_encoding_options_alloc();
        // output_nclx_profile points at nclx, which is freed only after the encoding options.
        encoding->output_nclx_profile = nclx;
        heif_writer writer{1, appendTo};
        // If encoding or writing fails, any partial output is cleared, so the caller gets empty
        // bytes.
        if (heif_context_encode_image(context, picture, encoder, encoding, nullptr).code !=
                heif_error_Ok ||
            heif_context_write(context, &writer, &out).code != heif_error_Ok)
            out.clear();
        heif_encoding_options_free(encoding);
    }
    // This cleanup runs on every path; picture and encoder are released only if they were created.
    heif_nclx_color_profile_free(nclx);
    if (picture)
        heif_image_release(picture);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

namespace {

std::uint64_t readBig(const Bytes& bytes, std::size_t at, std::size_t size)
{
    // Reads size bytes as a big-endian number starting at at; for example, bytes 00 00 01 2C give
    // 300.
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = value << 8 | bytes[at + i];
    return value;
}

void writeBig(Bytes& bytes, std::size_t at, std::size_t size, std::uint64_t value)
{
    // Writes the low size bytes of value, most significant first; any higher bits are dropped.
    for (std::size_t i = 0; i < size; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
}

// The offset of the first box of type inside [from, to), or 0.
std::size_t findBox(const Bytes& bytes, std::size_t from, std::size_t to, const char* type)
{
    // Walks sibling boxes by their 32-bit size fields, checking the type before the size. A size
    // below 8, including the 0 and 1 that ISO BMFF uses for "to end of file" and "64-bit size",
    // ends the walk with 0.
    for (std::size_t at = from; at + 8 <= to;) {
        const std::size_t size = static_cast<std::size_t>(readBig(bytes, at, 4));
        if (std::memcmp(bytes.data() + at + 4, type, 4) == 0)
            return at;
        if (size < 8)
            return 0;
        at += size;
    }
    return 0;
}

void growBox(Bytes& bytes, std::size_t at, std::size_t by)
{
    // Adds by to the 32-bit size field of the box at at. Every box that encloses inserted bytes
    // needs this.
    writeBig(bytes, at, 4, readBig(bytes, at, 4) + by);
}

} // namespace

// ISO/IEC 14496-12 and 23008-12: ftyp, then meta (a full box) holding iloc
// and iprp (ipco with the properties, ipma giving them to items), then mdat,
// whose data iloc locates by file offset.
Bytes withNclxBox(const Bytes& heif, int primaries, int transfer)
{
    Bytes out = heif;
    const std::size_t meta = findBox(out, 0, out.size(), "meta");
    const std::size_t metaEnd = meta + static_cast<std::size_t>(readBig(out, meta, 4));
    // meta is a full box with 8 header bytes plus 4 bytes of version and flags, so its children
    // start at meta + 12.
    const std::size_t iprp = findBox(out, meta + 12, metaEnd, "iprp");
    const std::size_t ipco = findBox(out, iprp + 8, iprp + readBig(out, iprp, 4), "ipco");
    const std::size_t ipcoEnd = ipco + static_cast<std::size_t>(readBig(out, ipco, 4));
    int properties = 0;
    // Counts the properties already in ipco. ipma indices start at 1, so the new box will be index
    // properties + 1.
    for (std::size_t at = ipco + 8; at < ipcoEnd; at += readBig(out, at, 4))
        ++properties;
    // The colour box, last of the properties.
    Bytes colr(19, 0);
    // Layout of the colr box: size 19, type colr, colour type nclx, then 2 bytes each for
    // primaries, transfer and matrix, and a final byte whose top bit is the full range flag.
    writeBig(colr, 0, 4, 19);
    std::memcpy(colr.data() + 4, "colrnclx", 8);
    writeBig(colr, 12, 2, static_cast<std::uint64_t>(primaries));
    writeBig(colr, 14, 2, static_cast<std::uint64_t>(transfer));
    writeBig(colr, 16, 2, 0); // matrix: RGB, as makeHeif stores
    colr[18] = 0x80;          // full range
    // Inserting at ipcoEnd makes the box the last property. The offsets found before this point
    // stay valid; everything after it moves by added bytes.
    out.insert(out.begin() + static_cast<long>(ipcoEnd), colr.begin(), colr.end());
    growBox(out, ipco, colr.size());
    std::size_t added = colr.size();
    // Each item of ipma gets it too: one more association.
    const std::size_t ipma =
        findBox(out, ipco + readBig(out, ipco, 4), iprp + readBig(out, iprp, 4) + added, "ipma");
    // ipma is a full box: version at +8, flags ending at +11 (bit 0 selects 2-byte associations
    // over 1-byte ones), and a 32-bit entry count at +12.
    const int version = out[ipma + 8];
    const bool wide = (out[ipma + 11] & 1) != 0;
    const std::size_t items = static_cast<std::size_t>(readBig(out, ipma + 12, 4));
    std::size_t at = ipma + 16;
    // Each entry holds an item ID (2 bytes, or 4 from version 1), a count byte, then count
    // associations. The new index is appended at the entry's end with its essential bit clear. For
    // example, a 1-byte entry that lists 2 properties moves at past 1 + 2 bytes.
    for (std::size_t item = 0; item < items; ++item) {
        at += version < 1 ? 2 : 4;
        const std::size_t count = out[at];
        ++out[at];
        at += 1 + count * (wide ? 2 : 1);
        const std::uint64_t index = static_cast<std::uint64_t>(properties + 1);
        Bytes association(wide ? 2 : 1);
        writeBig(association, 0, association.size(), index);
        out.insert(out.begin() + static_cast<long>(at), association.begin(), association.end());
        at += association.size();
        added += association.size();
        growBox(out, ipma, association.size());
    }
    // iprp and meta enclose every inserted byte, so each grows by the total.
    growBox(out, iprp, added);
    growBox(out, meta, added);
    // Data the file locates by offset moved by what was added.
    const std::size_t iloc = findBox(out, meta + 12, metaEnd + added, "iloc");
    const int ilocVersion = out[iloc + 8];
    // iloc is a full box: the nibbles at +12 give offset and length sizes, those at +13 give base
    // offset and (from version 1) index sizes, and the item count at +14 is 2 bytes, or 4 from
    // version 2.
    const std::size_t offsetSize = out[iloc + 12] >> 4, lengthSize = out[iloc + 12] & 15;
    const std::size_t baseSize = out[iloc + 13] >> 4;
    const std::size_t indexSize = ilocVersion >= 1 ? (out[iloc + 13] & 15) : 0;
    std::size_t place = iloc + 14;
    const std::size_t ilocItems =
        static_cast<std::size_t>(readBig(out, place, ilocVersion < 2 ? 2 : 4));
    place += ilocVersion < 2 ? 2 : 4;
    for (std::size_t item = 0; item < ilocItems; ++item) {
        // Each item holds an ID, then from version 1 a 2-byte field whose low 4 bits are the
        // construction method, then the data reference index, base offset, extent count and the
        // extents (index, offset, length).
        place += ilocVersion < 2 ? 2 : 4;
        int method = 0;
        if (ilocVersion >= 1) {
            method = static_cast<int>(readBig(out, place, 2) & 15);
            place += 2;
        }
        place += 2; // data reference index
        const std::size_t base = place;
        place += baseSize;
        const std::size_t extents = static_cast<std::size_t>(readBig(out, place, 2));
        place += 2;
        // Only construction method 0 holds file offsets. With a base offset, only the base is
        // raised, since extent offsets are relative to it; otherwise each extent offset is raised.
        if (method == 0 && baseSize > 0)
            writeBig(out, base, baseSize, readBig(out, base, baseSize) + added);
        for (std::size_t extent = 0; extent < extents; ++extent) {
            place += indexSize;
            if (method == 0 && baseSize == 0)
                writeBig(out, place, offsetSize, readBig(out, place, offsetSize) + added);
            place += offsetSize + lengthSize;
        }
    }
    return out;
}

namespace {

// Where the shown pixel (x, y) lies in a picture stored w x h with this
// orientation (where the stored rows' top and columns' left end up).
std::pair<int, int> storedPlace(int orientation, int x, int y, int w, int h)
{
    // w and h are the stored size, already swapped by the caller for 5 to 8. For example,
    // orientation 6 with an upright picture 4 wide and 3 high stores a 3 × 4 picture, and the
    // shown pixel (0, 0) comes from stored (0, 3).
    switch (orientation) {
    case 2:
        return {w - 1 - x, y};
    case 3:
        return {w - 1 - x, h - 1 - y};
    case 4:
        return {x, h - 1 - y};
    case 5:
        return {y, x};
    case 6:
        return {y, h - 1 - x};
    case 7:
        return {w - 1 - y, h - 1 - x};
    case 8:
        return {w - 1 - y, x};
    default:
        return {x, y};
    }
}

} // namespace

Image storedWithOrientation(const Image& upright, int orientation)
{
    // Orientations 5 to 8 transpose the picture, so the stored width and height swap.
    const bool swapped = orientation >= 5 && orientation <= 8;
    const int w = swapped ? upright.height() : upright.width();
    const int h = swapped ? upright.width() : upright.height();
    Image stored(w, h);
    // Each case is a one-to-one mapping, so visiting every upright pixel writes every stored pixel
    // exactly once.
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x) {
            const auto [sx, sy] = storedPlace(orientation, x, y, w, h);
            stored.setPixel(sx, sy, upright.pixel(x, y));
        }
    return stored;
}

Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty vector, because the iterators reach end at
    // once.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    // Opening for output truncates any existing file at path.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string makeTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    // Uses TMPDIR when it is set and not empty, otherwise /tmp. mkdtemp replaces the XXXXXX in
    // place, so pattern ends up holding the created folder's path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/pf-imaging-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

} // namespace pf::imaging::testing
