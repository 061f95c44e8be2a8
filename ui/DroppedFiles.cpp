#include "ui/DroppedFiles.h"

#include "common/TextEncoding.h"

#include <optional>

namespace pf::ui {

namespace {

// "%20" and its kind back to bytes; a "%" without two hex digits stays.
std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = text::hexDigitValue(text[i + 1]);
            const int low = text::hexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

// The path of one line, or nothing for a line that names no local file.
std::optional<std::string> pathOfLine(std::string_view line)
{
    constexpr std::string_view kFileScheme = "file://";
    if (line.starts_with('/'))
        return std::string(line);
    if (!line.starts_with(kFileScheme))
        return std::nullopt;
    line.remove_prefix(kFileScheme.size());
    const std::size_t slash = line.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view host = line.substr(0, slash);
    if (!host.empty() && host != "localhost")
        return std::nullopt;
    std::string path = percentDecoded(line.substr(slash));
    // A NUL cannot be part of a path; such an address names nothing.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    return path;
}

} // namespace

std::vector<std::string> droppedPaths(std::string_view dropped)
{
    std::vector<std::string> paths;
    while (!dropped.empty()) {
        std::size_t end = dropped.find_first_of("\r\n");
        if (end == std::string_view::npos)
            end = dropped.size();
        const std::string_view line = dropped.substr(0, end);
        dropped.remove_prefix(end);
        while (!dropped.empty() && (dropped.front() == '\r' || dropped.front() == '\n'))
            dropped.remove_prefix(1);
        if (line.empty() || line.starts_with('#'))
            continue;
        if (std::optional<std::string> path = pathOfLine(line))
            paths.push_back(std::move(*path));
    }
    return paths;
}

} // namespace pf::ui
