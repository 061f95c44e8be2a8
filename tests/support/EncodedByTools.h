#pragma once
// WebP and HEIF files for tests, made by the encoders Debian ships (cwebp,
// img2webp and webpmux of package webp, heif-enc of libheif-examples) from
// PNG or JPEG bytes the test made: the readers are checked against files a
// real encoder wrote, which this program cannot write itself.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace pf::testing {

using EncodedBytes = std::vector<std::uint8_t>;

// Runs shellCommand in a fresh temporary folder holding the inputs under
// their names and returns the bytes of the file named output; empty when the
// command fails or writes nothing.
inline EncodedBytes encodeWithTool(const std::string& shellCommand,
                                   const std::vector<std::pair<std::string, EncodedBytes>>& inputs,
                                   const std::string& output)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pf-tool-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed for " + pattern);
    const std::filesystem::path folder = pattern;
    for (const auto& [name, bytes] : inputs)
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    EncodedBytes result;
    const std::string command =
        "cd '" + folder.string() + "' && " + shellCommand + " >/dev/null 2>&1";
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(folder / output, std::ios::binary);
        result.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return result;
}

// source: PNG or JPEG bytes. options as cwebp takes them ("-q 90",
// "-lossless -exact").
inline EncodedBytes webpFrom(const EncodedBytes& source, const std::string& options = "-q 90")
{
    return encodeWithTool("cwebp -quiet " + options + " in -o out.webp", {{"in", source}},
                          "out.webp");
}

// An animation of the frames (PNG or JPEG bytes, all of one size), 100 ms each.
inline EncodedBytes animatedWebpFrom(const std::vector<EncodedBytes>& frames)
{
    std::vector<std::pair<std::string, EncodedBytes>> inputs;
    std::string names;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        inputs.push_back({"frame" + std::to_string(i), frames[i]});
        names += " frame" + std::to_string(i);
    }
    return encodeWithTool("img2webp -loop 0 -lossless -d 100" + names + " -o out.webp", inputs,
                          "out.webp");
}

// The WebP with a TIFF block (as EXIF holds it) in its EXIF chunk.
inline EncodedBytes webpWithExif(const EncodedBytes& webp, const EncodedBytes& tiff)
{
    return encodeWithTool("webpmux -set exif exif in.webp -o out.webp",
                          {{"in.webp", webp}, {"exif", tiff}}, "out.webp");
}

// source: PNG or JPEG bytes; heif-enc carries its alpha, its ICC profile
// and a JPEG's EXIF block over. options as heif-enc takes them ("-q 90",
// "-L -p chroma=444").
inline EncodedBytes heicFrom(const EncodedBytes& source, const std::string& options = "-q 90",
                             const std::string& sourceName = "in.png")
{
    return encodeWithTool("heif-enc " + options + " -o out.heic " + sourceName,
                          {{sourceName, source}}, "out.heic");
}

} // namespace pf::testing
