// bench_imaging: decoding, shrink-on-load, scaling and encoding speed on
// photo-sized JPEGs made here, and the peak memory of the process.
//
// For a 12- and a 24-megapixel picture it prints megapixels per second (of
// the source picture for decodes, of the output for scales and encodes, both
// named), best of several runs, and compares the view-picture path of a
// gallery build (decode with a hint, scale, encode) with
// `djpeg -scale M/8 | cjpeg` on the same file when those tools are installed.
//
// For WebP and HEIC (when cwebp and heif-enc are installed) it prints the
// decode of the same 12-megapixel picture in each format beside the JPEG's,
// and the size probe on the file's first 64 KiB.
//
// For PNG and bitmaps, which decode row by row straight to the view size, it
// prints the time and the peak memory (each in a child process of its own)
// of a 24 MP PNG decoded row by row beside decoded whole and then scaled,
// and of a PNG and an RLE bitmap of the largest size, 32767 x 32767, whose
// pixels would take 3.2 GB whole.
//
// Usage: bench_imaging [runs]   (default 5)

#include "imaging/Decode.h"
#include "imaging/Scale.h"
#include "imaging/bmp/Bmp.h"
#include "imaging/jpeg/JpegCodec.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <png.h>

using namespace pf::imaging;

namespace {

using Clock = std::chrono::steady_clock;

// Smooth shapes, hard edges and sensor-like noise: compresses like a photo.
Image photoLike(int width, int height)
{
    Image image = Image::uninitialised(width, height);
    std::uint32_t noise = 2463534242u;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.row(y);
        const double v = static_cast<double>(y) / height;
        for (int x = 0; x < width; ++x, row += 3) {
            const double u = static_cast<double>(x) / width;
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int grain = static_cast<int>(noise % 13) - 6;
            const double sky = 120 + 90 * std::sin(u * 7.1 + v * 3.3);
            const double hill = (v > 0.55 + 0.1 * std::sin(u * 11)) ? -70 : 0;
            const double stripes = ((x / 37 + y / 53) % 5 == 0) ? 35 : 0;
            auto clamp = [](double value) {
                return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
            };
            row[0] = clamp(sky + hill + stripes + grain);
            row[1] = clamp(170 - 80 * v + hill * 0.5 + 40 * std::cos(u * 5) + grain);
            row[2] = clamp(90 + 120 * u * v + stripes - hill * 0.3 + grain);
        }
    }
    return image;
}

double bestSeconds(int runs, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

double megapixels(int width, int height)
{
    return width * 1e-6 * height;
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool toolsInstalled()
{
    return std::system("command -v djpeg >/dev/null 2>&1 && command -v cjpeg >/dev/null 2>&1") == 0;
}

void benchPicture(const char* label, int width, int height, int runs, const std::string& folder)
{
    const Image source = photoLike(width, height);
    const std::vector<std::uint8_t> jpeg = encodeJpeg(source, 9).value();
    const double sourceMp = megapixels(width, height);
    std::printf("\n%s: %d x %d (%.1f MP), JPEG quality 9, %.1f MB\n", label, width, height,
                sourceMp, jpeg.size() / 1e6);

    // View picture 400 wide, thumbnail 160 wide, heights by aspect ratio.
    const int viewHeight = static_cast<int>(std::lround(400.0 * height / width));
    const int thumbHeight = static_cast<int>(std::lround(160.0 * height / width));

    Image full;
    const double decodeFull = bestSeconds(runs, [&] { full = decodeJpeg(jpeg).value(); });
    std::printf("  decode, full size           %8.1f ms  %7.1f MP/s (source)\n", decodeFull * 1e3,
                sourceMp / decodeFull);

    Image hinted;
    const double decodeHint = bestSeconds(runs, [&] {
        hinted = decodeJpeg(jpeg, SizeHint{400, viewHeight}).value();
    });
    std::printf("  decode, hint 400 px         %8.1f ms  %7.1f MP/s (source; decoded %d x %d)\n",
                decodeHint * 1e3, sourceMp / decodeHint, hinted.width(), hinted.height());

    Image view;
    const double scaleFull400 =
        bestSeconds(runs, [&] { view = scaleImage(full, 400, viewHeight); });
    std::printf("  scale full size to 400     %8.1f ms  %7.1f MP/s (source)\n", scaleFull400 * 1e3,
                sourceMp / scaleFull400);
    const double scaleFull160 =
        bestSeconds(runs, [&] { (void)scaleImage(full, 160, thumbHeight); });
    std::printf("  scale full size to 160     %8.1f ms  %7.1f MP/s (source)\n", scaleFull160 * 1e3,
                sourceMp / scaleFull160);
    const double scaleHint400 =
        bestSeconds(runs, [&] { view = scaleImage(hinted, 400, viewHeight); });
    std::printf("  scale hinted to 400        %8.2f ms\n", scaleHint400 * 1e3);
    const double scaleView160 =
        bestSeconds(runs, [&] { (void)scaleImage(view, 160, thumbHeight); });
    std::printf("  scale 400 view to 160      %8.2f ms\n", scaleView160 * 1e3);

    const double encodeFull = bestSeconds(runs, [&] { (void)encodeJpeg(full, 7).value(); });
    std::printf("  encode full size, q 7       %8.1f ms  %7.1f MP/s\n", encodeFull * 1e3,
                sourceMp / encodeFull);
    const double encodeView = bestSeconds(runs, [&] { (void)encodeJpeg(view, 7).value(); });
    std::printf("  encode 400 view, q 7        %8.2f ms\n", encodeView * 1e3);

    // The view-picture path of a build against the reference tools.
    const double ours = bestSeconds(runs, [&] {
        Image picture = decodeJpeg(jpeg, SizeHint{400, viewHeight}).value();
        Image scaled = scaleImage(picture, 400, viewHeight);
        (void)encodeJpeg(scaled, 7).value();
    });
    std::printf("  view path: hint+scale+encode %7.1f ms\n", ours * 1e3);
    if (toolsInstalled()) {
        const std::string input = folder + "/source.jpg";
        std::ofstream(input, std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
        const int eighths = jpegScaleFor(ImageSize{width, height}, SizeHint{400, viewHeight});
        const std::string command = "djpeg -scale " + std::to_string(eighths) + "/8 '" + input +
                                    "' | cjpeg -quality 70 > '" + folder + "/reference.jpg'";
        // Warm the file cache, then measure.
        (void)std::system(command.c_str());
        const double reference = bestSeconds(runs, [&] { (void)std::system(command.c_str()); });
        std::printf("  djpeg -scale %d/8 | cjpeg    %7.1f ms  (ours / reference = %.2f)\n", eighths,
                    reference * 1e3, ours / reference);
    }
}

std::vector<std::uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void benchOtherFormats(int runs, const std::string& folder)
{
    if (std::system("command -v cwebp >/dev/null 2>&1 && command -v heif-enc >/dev/null 2>&1") !=
        0) {
        std::printf("\nWebP and HEIC: cwebp or heif-enc is not installed\n");
        return;
    }
    const int width = 4032, height = 3024; // a phone's 12 MP
    const std::vector<std::uint8_t> jpeg = encodeJpeg(photoLike(width, height), 9).value();
    const std::string input = folder + "/phone.jpg";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
    const std::string command = "cd '" + folder +
                                "' && cwebp -quiet -q 80 phone.jpg -o phone.webp && heif-enc -q 80 "
                                "-o phone.heic phone.jpg >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::printf("\nWebP and HEIC: the encoders failed\n");
        return;
    }
    std::printf("\nWebP and HEIC against JPEG: %d x %d (%.1f MP), decodeImage at full size\n",
                width, height, megapixels(width, height));
    const int viewHeight = static_cast<int>(std::lround(400.0 * height / width));
    for (const char* name : {"phone.jpg", "phone.webp", "phone.heic"}) {
        const std::vector<std::uint8_t> file = readAll(folder + "/" + name);
        const double full = bestSeconds(runs, [&] { (void)decodeImage(file).value(); });
        const double view = bestSeconds(runs, [&] {
            Image picture = decodeImage(file, SizeHint{400, viewHeight}).value();
            (void)encodeJpeg(scaleImage(picture, 400, viewHeight), 7).value();
        });
        const std::vector<std::uint8_t> start(
            file.begin(),
            file.begin() + static_cast<long>(std::min<std::size_t>(file.size(), 65536)));
        const double probe = bestSeconds(runs, [&] { (void)probeImageSize(start).value(); });
        std::printf(
            "  %-11s %5.1f MB  decode %7.1f ms  view path %7.1f ms  probe (64 KiB) %6.3f ms\n",
            name, file.size() / 1e6, full * 1e3, view * 1e3, probe * 1e3);
    }
}

void pngToMemory(png_structp png, png_bytep data, std::size_t count)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

// A PNG written row by row from rowAt, never held whole.
std::vector<std::uint8_t> pngByRows(int width, int height,
                                    const std::function<void(int, std::uint8_t*)>& rowAt)
{
    std::vector<std::uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &file, pngToMemory, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        rowAt(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

// An RLE8 bitmap: every row runs of palette colours, a few kilobytes a row.
std::vector<std::uint8_t> rleBitmap(int side)
{
    std::vector<std::uint8_t> file(54 + 256 * 4, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(10, 54 + 256 * 4);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(side));
    put32(22, static_cast<std::uint32_t>(side));
    file[26] = 1;
    file[28] = 8;
    put32(30, 1);
    for (std::size_t i = 0; i < 256; ++i)
        file[54 + 4 * i + 1] = static_cast<std::uint8_t>(i);
    for (int y = 0; y < side; ++y) {
        for (int left = side, run = 0; left > 0; left -= 255, ++run)
            file.insert(file.end(), {static_cast<std::uint8_t>(std::min(left, 255)),
                                     static_cast<std::uint8_t>(y + run)});
        file.insert(file.end(), {0, 0});
    }
    file.insert(file.end(), {0, 1});
    return file;
}

// The resident memory of this process now, in kilobytes.
long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// Runs work in a child process and prints its time and the child's peak
// memory, and how much of that the work added to what the child started
// with (the parent's pages it shares): a figure of its own.
void inChild(const char* label, const std::function<bool()>& work)
{
    std::fflush(stdout);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const long start = residentKilobytes();
        const auto began = Clock::now();
        const bool made = work();
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        std::printf("  %-46s %7.2f s%s", label, seconds, made ? "" : "  FAILED");
        std::fflush(stdout);
        if (write(pipeEnds[1], &start, sizeof start) != sizeof start)
            _exit(2);
        _exit(made ? 0 : 1);
    }
    close(pipeEnds[1]);
    long start = 0;
    if (read(pipeEnds[0], &start, sizeof start) != sizeof start)
        start = 0;
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    std::printf("  peak %6.1f MB, %6.1f MB above its start\n", usage.ru_maxrss / 1024.0,
                (usage.ru_maxrss - start) / 1024.0);
}

constexpr int kLargest = 32767;

void benchRowByRow()
{
    std::printf("\nPNG and bitmaps decoded row by row to an 800-pixel view (each in a child)\n");
    {
        const Image photo = photoLike(6000, 4000);
        const std::vector<std::uint8_t> png = pngByRows(6000, 4000, [&](int y, std::uint8_t* row) {
            std::copy(photo.row(y), photo.row(y) + photo.stride(), row);
        });
        const ImageSize view{800, 533};
        std::printf("  24 MP PNG, %.1f MB\n", png.size() / 1e6);
        inChild("decoded whole, then scaled", [&] {
            const pf::Result<Image> whole = decodeImage(png);
            return whole && !scaleImage(*whole, view.width, view.height).empty();
        });
        inChild("decoded row by row, scaled as the rows come", [&] {
            return bool(decodeScaled(png, {&view, 1}));
        });
    }

    const ImageSize square{800, 800};
    const auto pattern = [](int y, std::uint8_t* row) {
        for (int x = 0; x < kLargest; ++x, row += 3) {
            row[0] = static_cast<std::uint8_t>(x * 3 + y);
            row[1] = static_cast<std::uint8_t>(x * 5);
            row[2] = static_cast<std::uint8_t>(y * 7);
        }
    };
    const std::vector<std::uint8_t> largest = pngByRows(kLargest, kLargest, pattern);
    std::printf("  32767 x 32767 PNG (3.2 GB of pixels), %.1f MB\n", largest.size() / 1e6);
    inChild("decoded row by row", [&] { return bool(decodeScaled(largest, {&square, 1})); });
    const std::vector<std::uint8_t> bitmap = rleBitmap(kLargest);
    std::printf("  32767 x 32767 RLE8 bitmap, %.1f MB\n", bitmap.size() / 1e6);
    inChild("decoded row by row", [&] { return bool(decodeScaled(bitmap, {&square, 1})); });
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string folder =
        (std::filesystem::temp_directory_path() / "pf-bench-imaging").string();
    std::filesystem::create_directories(folder);
    std::printf("bench_imaging: best of %d runs\n", runs);
    benchPicture("12 MP", 4000, 3000, runs, folder);
    benchPicture("24 MP", 6000, 4000, runs, folder);
    benchOtherFormats(runs, folder);
    benchRowByRow();
    std::filesystem::remove_all(folder);
    std::printf("\npeak memory (max RSS): %.1f MB\n", peakKilobytes() / 1024.0);
    return 0;
}
