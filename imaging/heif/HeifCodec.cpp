#include "imaging/heif/HeifCodec.h"

#include "common/Reasons.h"
#include "imaging/ColourDescription.h"
#include "imaging/EmbeddedMetadata.h"
#include "imaging/detail/Allocate.h"
#include "imaging/detail/Bytes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <libheif/heif.h>

namespace pf::imaging {

namespace {

using detail::Bytes;

// libheif registers its codecs on first use; the matching heif_deinit at
// exit releases them again.
struct Libheif {
    Libheif() { heif_init(nullptr); }
    ~Libheif() { heif_deinit(); }
    Libheif(const Libheif&) = delete;
    Libheif& operator=(const Libheif&) = delete;
};

void useLibheif()
{
    static const Libheif libheif;
}

struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(const heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(const heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

Error failFor(const heif_error& error)
{
    switch (error.code) {
    case heif_error_Memory_allocation_error:
        return fail(Reason::NoMemoryToDecodeHeif);
    case heif_error_Unsupported_filetype:
    case heif_error_Unsupported_feature:
        return fail(Reason::HeifFeatureUnsupported, static_cast<int>(error.code),
                    static_cast<int>(error.subcode));
    default:
        if (error.subcode == heif_suberror_End_of_data)
            return fail(Reason::HeifDataTruncated);
        return fail(Reason::HeifDataDamaged, static_cast<int>(error.code),
                    static_cast<int>(error.subcode));
    }
}

// A parsed file and its primary picture. The handle keeps what it needs of
// the context alive, and both read the caller's bytes without a copy.
struct HeifFile {
    std::unique_ptr<heif_context, ContextDeleter> context;
    std::unique_ptr<const heif_image_handle, HandleDeleter> primary;
};

// The length of the file that bytes begin, as far as the sizes of its
// top-level boxes (ISO/IEC 14496-12, 4.2) tell it: larger than bytes when
// they end inside a box, typically the picture data (mdat) behind the boxes
// that describe it (ftyp, meta). 0 when the describing boxes are not whole
// or the length cannot be told (a box that runs to the end of the file).
std::uint64_t declaredLength(Bytes bytes)
{
    std::uint64_t at = 0;
    while (at < bytes.size()) {
        if (!detail::has(bytes, at, 8))
            return 0;
        std::uint64_t size = detail::be32(bytes, at);
        if (size == 1) { // a 64-bit size follows the type
            if (!detail::has(bytes, at, 16))
                return 0;
            size = std::uint64_t{detail::be32(bytes, at + 8)} << 32 | detail::be32(bytes, at + 12);
        }
        if (size < 8 || size > (std::uint64_t{1} << 48))
            return 0;
        const bool describing = std::memcmp(bytes.data() + at + 4, "ftyp", 4) == 0 ||
                                std::memcmp(bytes.data() + at + 4, "meta", 4) == 0;
        if (describing && size > bytes.size() - at)
            return 0;
        at += size;
    }
    return at;
}

// Serves the start of a file to libheif as the whole file of its declared
// length, the missing rest as zeros. While it parses, libheif checks that
// the data the boxes point at lies within the file and reads the primary
// picture's coded data (and metadata items) into memory; the size probe
// looks at none of it, so it can answer from a header alone. libheif asserts
// that a read within the length succeeds: so it always does.
struct FileStart {
    Bytes bytes;
    std::uint64_t length = 0;
    std::uint64_t position = 0;

    static std::int64_t tell(void* self) { return static_cast<FileStart*>(self)->positionNow(); }
    static int read(void* out, std::size_t size, void* self)
    {
        return static_cast<FileStart*>(self)->copy(static_cast<std::uint8_t*>(out), size);
    }
    static int seek(std::int64_t to, void* self)
    {
        FileStart& start = *static_cast<FileStart*>(self);
        if (to < 0 || static_cast<std::uint64_t>(to) > start.length)
            return -1;
        start.position = static_cast<std::uint64_t>(to);
        return 0;
    }
    static heif_reader_grow_status waitFor(std::int64_t size, void* self)
    {
        return size >= 0 &&
                       static_cast<std::uint64_t>(size) <= static_cast<FileStart*>(self)->length
                   ? heif_reader_grow_status_size_reached
                   : heif_reader_grow_status_size_beyond_eof;
    }

    std::int64_t positionNow() const { return static_cast<std::int64_t>(position); }
    int copy(std::uint8_t* out, std::size_t size)
    {
        if (size > length - position)
            return -1;
        if (size == 0)
            return 0; // libheif may pass no buffer for no bytes
        const std::size_t have =
            position < bytes.size()
                ? static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size() - position))
                : 0;
        if (have > 0)
            std::memcpy(out, bytes.data() + position, have);
        std::memset(out + have, 0, size - have);
        position += size;
        return 0;
    }
};

// A start declaring more than this beyond its bytes is read as it is (and
// fails) instead: the zeros libheif would read stay bounded.
constexpr std::uint64_t kMaxMissingBytes = std::uint64_t{64} << 20;

// Whether openHeif may read a file's start as the whole file (the probe) or
// needs every byte (the decoder, the profile).
enum class Reading { Whole, HeaderOnly };

Result<HeifFile> openHeif(Bytes bytes, Reading reading = Reading::Whole)
{
    if (!looksLikeHeif(bytes))
        return fail(Reason::NotAHeif);
    useLibheif();
    HeifFile file;
    file.context.reset(heif_context_alloc());
    if (!file.context)
        return fail(Reason::NoMemoryToDecodeHeif);
    // libheif refuses larger sides before it takes memory for them; one
    // above ours, so that its comparison never refuses a side of kMaxSide
    // (shownSize checks that exactly).
    heif_context_set_maximum_image_size_limit(file.context.get(), kMaxSide + 1);
    heif_error error{};
    FileStart start{bytes, declaredLength(bytes)};
    if (reading == Reading::HeaderOnly && start.length > bytes.size() &&
        start.length - bytes.size() <= kMaxMissingBytes) {
        static constexpr heif_reader kReader = {1, FileStart::tell, FileStart::read,
                                                FileStart::seek, FileStart::waitFor};
        error = heif_context_read_from_reader(file.context.get(), &kReader, &start, nullptr);
    } else {
        error = heif_context_read_from_memory_without_copy(file.context.get(), bytes.data(),
                                                           bytes.size(), nullptr);
    }
    if (error.code != heif_error_Ok)
        return failFor(error);
    heif_image_handle* primary = nullptr;
    error = heif_context_get_primary_image_handle(file.context.get(), &primary);
    file.primary.reset(primary);
    if (error.code != heif_error_Ok)
        return failFor(error);
    if (!primary)
        return fail(Reason::HeifDataDamaged, 0, 0);
    return file;
}

Result<ImageSize> shownSize(const HeifFile& file)
{
    const int width = heif_image_handle_get_width(file.primary.get());
    const int height = heif_image_handle_get_height(file.primary.get());
    if (width <= 0 || height <= 0)
        return fail(Reason::PictureHasNoPixels, "HEIF");
    if (width > kMaxSide || height > kMaxSide)
        return fail(Reason::PictureSideTooLarge, "HEIF", width, height);
    return ImageSize{width, height};
}

Result<Image> decodePrimary(const HeifFile& file)
{
    const Result<ImageSize> size = shownSize(file);
    if (!size)
        return fail(size.error());
    // libheif decodes the whole picture in one go, with no way to scale it
    // as it comes: one too large for the memory a picture may take is
    // refused before libheif takes any of it.
    const std::size_t needed = static_cast<std::size_t>(size->width) *
                               static_cast<std::size_t>(size->height) *
                               static_cast<std::size_t>(3 + kHeifScratchPerPixel);
    const std::size_t budget = detail::pixelMemoryBudget();
    if (needed > budget)
        return fail(Reason::HeifTooLargeToDecode, size->width, size->height, needed >> 20,
                    budget >> 20);

    const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(
        heif_decoding_options_alloc());
    if (!options)
        return fail(Reason::NoMemoryToDecodeHeif);
    options->ignore_transformations = 0;
    options->convert_hdr_to_8bit = 1;
    heif_image* decodedImage = nullptr;
    const heif_error error =
        heif_decode_image(file.primary.get(), &decodedImage, heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, options.get());
    const std::unique_ptr<const heif_image, ImageDeleter> decoded(decodedImage);
    if (error.code != heif_error_Ok)
        return failFor(error);
    if (!decoded)
        return fail(Reason::HeifDataDamaged, 0, 0);

    int stride = 0;
    const std::uint8_t* plane =
        heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (!plane || width <= 0 || height <= 0 || stride < width * 3)
        return fail(Reason::HeifDataDamaged, 0, 0);
    Result<Image> allocated = detail::allocateImage(width, height, "HEIF");
    if (!allocated)
        return allocated;
    Image image = std::move(allocated).value();
    for (int y = 0; y < height; ++y)
        std::memcpy(image.row(y), plane + static_cast<std::size_t>(stride) * y, image.stride());
    return image;
}

struct NclxDeleter {
    void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

// A profile for the colours the nclx colour box names (ISO/IEC 23008-12,
// 6.5.5, with ITU-T H.273 codes), as phones write Display P3 there; nothing
// for a box that names sRGB, one with codes without a meaning here, and no
// box at all. libheif has already used the box's matrix to turn the coded
// samples into RGB; the primaries and the curve are left to us.
std::optional<std::vector<std::uint8_t>> nclxProfile(const heif_image_handle* primary)
{
    heif_color_profile_nclx* read = nullptr;
    if (heif_image_handle_get_nclx_color_profile(primary, &read).code != heif_error_Ok)
        return std::nullopt;
    const std::unique_ptr<heif_color_profile_nclx, NclxDeleter> nclx(read);
    if (!nclx)
        return std::nullopt;
    const Chromaticities decoded = {nclx->color_primary_white_x, nclx->color_primary_white_y,
                                    nclx->color_primary_red_x,   nclx->color_primary_red_y,
                                    nclx->color_primary_green_x, nclx->color_primary_green_y,
                                    nclx->color_primary_blue_x,  nclx->color_primary_blue_y};
    const std::optional<ColourDescription> described =
        describeCodedColours(static_cast<int>(nclx->color_primaries),
                             static_cast<int>(nclx->transfer_characteristics), decoded);
    if (!described)
        return std::nullopt;
    return profileFor(*described);
}

bool isHeifBrand(const std::uint8_t* brand)
{
    static constexpr const char* kBrands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis",
                                              "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
    return std::any_of(std::begin(kBrands), std::end(kBrands),
                       [&](const char* known) { return std::memcmp(brand, known, 4) == 0; });
}

} // namespace

bool looksLikeHeif(std::span<const std::uint8_t> bytes)
{
    // ISO/IEC 14496-12, 4.3: the file type box comes first and holds the
    // major brand, a minor version, then compatible brands to its end.
    if (bytes.size() < 16 || std::memcmp(bytes.data() + 4, "ftyp", 4) != 0)
        return false;
    const std::size_t boxSize = detail::be32(bytes, 0);
    if (boxSize < 16)
        return false;
    if (isHeifBrand(bytes.data() + 8))
        return true;
    const std::size_t end = std::min(boxSize, bytes.size());
    for (std::size_t at = 16; at + 4 <= end; at += 4)
        if (isHeifBrand(bytes.data() + at))
            return true;
    return false;
}

Result<ImageSize> probeHeif(std::span<const std::uint8_t> bytes)
{
    try {
        Result<HeifFile> file = openHeif(bytes, Reading::HeaderOnly);
        if (!file)
            return fail(file.error());
        return shownSize(*file);
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryToDecodeHeif);
    }
}

Result<Image> decodeHeif(std::span<const std::uint8_t> bytes)
{
    try {
        Result<HeifFile> file = openHeif(bytes);
        if (!file)
            return fail(file.error());
        return decodePrimary(*file);
    } catch (const std::bad_alloc&) {
        return fail(Reason::NoMemoryToDecodeHeif);
    }
}

std::optional<std::vector<std::uint8_t>> readHeifColourProfile(std::span<const std::uint8_t> bytes)
{
    try {
        Result<HeifFile> file = openHeif(bytes);
        if (!file)
            return std::nullopt;
        const heif_image_handle* primary = file->primary.get();
        const heif_color_profile_type type = heif_image_handle_get_color_profile_type(primary);
        if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC)
            return nclxProfile(primary);
        std::vector<std::uint8_t> profile;
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(primary);
        if (size == 0 || size > kMaxProfileBytes)
            return profile;
        profile.resize(size);
        if (heif_image_handle_get_raw_color_profile(primary, profile.data()).code != heif_error_Ok)
            profile.clear();
        return profile;
    } catch (const std::bad_alloc&) {
        return std::vector<std::uint8_t>{};
    }
}

std::optional<std::vector<std::vector<std::uint8_t>>>
readHeifMetadataBlocks(std::span<const std::uint8_t> bytes)
{
    try {
        Result<HeifFile> file = openHeif(bytes);
        if (!file)
            return std::nullopt;
        const heif_image_handle* primary = file->primary.get();
        std::vector<std::vector<std::uint8_t>> blocks;
        for (const char* type : {"Exif", "mime"}) {
            const int count = heif_image_handle_get_number_of_metadata_blocks(primary, type);
            std::vector<heif_item_id> ids(static_cast<std::size_t>(std::max(count, 0)));
            const int listed =
                heif_image_handle_get_list_of_metadata_block_IDs(primary, type, ids.data(), count);
            for (int i = 0; i < listed; ++i) {
                std::vector<std::uint8_t> block(
                    heif_image_handle_get_metadata_size(primary, ids[static_cast<std::size_t>(i)]));
                if (heif_image_handle_get_metadata(primary, ids[static_cast<std::size_t>(i)],
                                                   block.data())
                        .code != heif_error_Ok)
                    return std::nullopt;
                blocks.push_back(std::move(block));
            }
        }
        return blocks;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace pf::imaging
