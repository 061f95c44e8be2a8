#include "publish/SettingsFile.h"

#include "common/TextEncoding.h"
#include "files/AtomicFile.h"
#include "files/FileOperations.h"
#include "files/FileStatus.h"
#include "files/InputFile.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace pf::publish {

namespace {

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string parentFolder(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace

SettingsFile::~SettingsFile()
{
    // The end of the program saves a file still open for writing; there is
    // nobody left to tell about a failure.
    (void)closeSettingsFile();
}

Status checkSettingsFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        return {};
    files::ReadLimits limits;
    limits.maxBytes = kMaxSettingsFileBytes;
    if (Result<std::vector<std::uint8_t>> bytes = files::readWholeFile(path, limits); !bytes)
        return fail(bytes.error());
    return {};
}

bool SettingsFile::openSettingsFile(const std::string& path)
{
    (void)closeSettingsFile();
    files::ReadLimits limits;
    limits.maxBytes = kMaxSettingsFileBytes;
    auto bytes = files::readWholeFile(path, limits);
    if (!bytes)
        return false;
    std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // The older program searched its buffer as a C string: a NUL byte ends
    // the content there.
    if (const auto nul = raw.find('\0'); nul != std::string_view::npos)
        raw = raw.substr(0, nul);
    m_content = text::decodeUtf8OrWindows1252(raw);
    m_path = path;
    m_mode = Mode::Read;
    return true;
}

std::string SettingsFile::readSetting(std::string_view key, std::string_view fallback) const
{
    if (m_mode != Mode::Read || key.empty())
        return std::string(fallback);

    const std::string_view content = m_content;
    std::size_t lineStart = 0;
    while (lineStart < content.size()) {
        if (content[lineStart] == '[')
            break; // a group line ends the search
        std::size_t position = lineStart;
        while (position < content.size() && content[position] == ' ')
            ++position;
        if (position < content.size() && content[position] != ';') {
            const std::size_t keyStart = position;
            while (position < content.size() && content[position] != '=' &&
                   content[position] != '\n')
                ++position;
            std::size_t keyEnd = position;
            while (keyEnd > keyStart && content[keyEnd - 1] == ' ')
                --keyEnd;
            if (position < content.size() && content[position] == '=' &&
                equalIgnoringAsciiCase(content.substr(keyStart, keyEnd - keyStart), key)) {
                ++position;
                while (position < content.size() && content[position] == ' ')
                    ++position;
                const std::size_t valueEnd = content.find_first_of("\r\n", position);
                return std::string(content.substr(position, valueEnd == std::string_view::npos
                                                                ? std::string_view::npos
                                                                : valueEnd - position));
            }
        }
        const std::size_t lineFeed = content.find('\n', position);
        if (lineFeed == std::string_view::npos)
            break;
        lineStart = lineFeed + 1;
    }
    return std::string(fallback);
}

bool SettingsFile::createSettingsFile(const std::string& path)
{
    (void)closeSettingsFile();
    if (path.empty())
        return false;
    // Nothing is written until the file is closed, so find out now whether
    // the file could be made at all: an existing folder of that name, or a
    // folder we may not write into, makes the creation fail as it would have
    // done right away.
    if (const std::optional<files::FileStatus> status = files::fileStatus(path);
        status && status->kind == files::FileKind::Folder)
        return false;
    if (!files::isWritableFolder(parentFolder(path)))
        return false;
    m_path = path;
    m_content.clear();
    m_mode = Mode::Write;
    return true;
}

void SettingsFile::writeSetting(std::string_view key, std::string_view value)
{
    if (m_mode != Mode::Write || key.empty())
        return;
    m_content.append(key);
    m_content.append(" = ");
    m_content.append(value);
    m_content.append("\r\n");
}

Status SettingsFile::closeSettingsFile()
{
    Status result;
    if (m_mode == Mode::Write) {
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(m_content.data()), m_content.size());
        result = files::writeFileAtomically(m_path, bytes, 0600, /*forceMode=*/true);
    }
    // The content of a settings file may hold a password: do not leave it
    // lying in freed memory longer than needed.
    std::fill(m_content.begin(), m_content.end(), '\0');
    m_content.clear();
    m_content.shrink_to_fit();
    m_path.clear();
    m_mode = Mode::None;
    return result;
}

} // namespace pf::publish
