/*
 * Loads, looks up, updates and saves the list of trusted servers. Each entry is kept in a map
 * under "kind host:port" with the host in lowercase. key() builds this form for lookups and trust,
 * and load builds it from the lines of the file, so both meet on the same string. save writes the
 * map, ordered by key, after a fixed header comment.
 */
#include "publish/TrustedHosts.h"

#include "common/TextEncoding.h"
#include "files/AtomicFile.h"
#include "files/InputFile.h"
#include "publish/Fingerprint.h"

#include <filesystem>
#include <sstream>

namespace pf::publish {

namespace {

// A list of a few hundred servers stays far below this.
constexpr std::size_t kMaxTrustFileBytes = std::size_t{1} << 20;

constexpr std::string_view kHeader =
    "# Pictureforge: Server, deren Zertifikat oder SSH-Schlüssel Sie vertrauen.\n"
    "# Eine Zeile je Server: Art, Rechner:Port, Fingerabdruck.\n";

// A certificate protects ftps and, when the user allowed the fallback, ftp
// that was upgraded to TLS: both are "ftps" here.
std::string_view kindWord(ConnectionKind kind)
{
    return kind == ConnectionKind::Sftp ? "sftp" : "ftps";
}

// A host containing ':' is taken as IPv6 and put in brackets so the port stays separable.
// ("2001:DB8::1", 22) gives "[2001:db8::1]:22"; ("FTP.Example.org", 21) gives
// "ftp.example.org:21".
std::string hostPort(std::string_view host, int port)
{
    const std::string lower = text::asciiLower(host);
    const bool ipv6 = lower.find(':') != std::string::npos;
    return (ipv6 ? "[" + lower + "]" : lower) + ":" + std::to_string(port);
}

} // namespace

std::string trustedHostsFile(const SettingsLocation& location)
{
    // Without a settings place there is no list: one in the current folder
    // could have come with someone else's files and trust their server.
    const std::filesystem::path folder = std::filesystem::path(location.file).parent_path();
    // An empty location.file has an empty parent, so the result is "".
    return folder.empty() ? std::string() : (folder / "trusted-hosts").string();
}

std::string TrustedHosts::key(ConnectionKind kind, std::string_view host, int port)
{
    return std::string(kindWord(kind)) + " " + hostPort(host, port);
}

TrustedHosts TrustedHosts::load(const std::string& path)
{
    TrustedHosts list;
    list.m_path = path;
    files::ReadLimits limits;
    limits.maxBytes = kMaxTrustFileBytes;
    const auto bytes = files::readWholeFile(path, limits);
    // A missing, unreadable or oversized file gives an empty list. The list still keeps m_path, so
    // a later save creates the file there.
    if (!bytes)
        return list;
    std::istringstream lines(std::string(bytes->begin(), bytes->end()));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.front() == '#')
            continue;
        std::istringstream words(line);
        std::string kind, server, fingerprint, extra;
        // A line needs exactly three words; one with a fourth word is skipped.
        if (!(words >> kind >> server >> fingerprint) || (words >> extra))
            continue;
        if (kind != "ftps" && kind != "sftp")
            continue;
        const auto parsed = parseFingerprint(fingerprint);
        if (!parsed)
            continue;
        // emplace never overwrites, so the first line for a server wins over later duplicates.
        list.m_entries.emplace(kind + " " + text::asciiLower(server), *parsed);
    }
    return list;
}

std::optional<std::string> TrustedHosts::fingerprintOf(ConnectionKind kind, std::string_view host,
                                                       int port) const
{
    const auto found = m_entries.find(key(kind, host, port));
    if (found == m_entries.end())
        return std::nullopt;
    return found->second;
}

void TrustedHosts::trust(ConnectionKind kind, std::string_view host, int port,
                         const std::string& fingerprint)
{
    m_entries[key(kind, host, port)] = fingerprint;
}

Status TrustedHosts::save() const
{
    // The folders are made first so that a first save on a fresh account succeeds. Their failure
    // is returned as it is.
    if (Status folders = makeSettingsFolders(m_path); !folders)
        return folders;
    std::string content(kHeader);
    for (const auto& [server, fingerprint] : m_entries)
        content += server + " " + fingerprint + "\n";
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(content.data()),
                                              content.size());
    // Mode 0600 is forced, so an earlier copy with a wider mode is narrowed too.
    return files::writeFileAtomically(m_path, bytes, 0600, /*forceMode=*/true);
}

} // namespace pf::publish
