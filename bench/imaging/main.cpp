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
// Usage: bench_imaging [runs]   (default 5)

#include "imaging/Decode.h"
#include "imaging/Scale.h"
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
#include <vector>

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
    std::filesystem::remove_all(folder);
    std::printf("\npeak memory (max RSS): %.1f MB\n", peakKilobytes() / 1024.0);
    return 0;
}
