// The settings-file reader on outside bytes: "ftp.dat" as any program or
// person may have left it (any encoding, any line ends, NUL bytes), read the
// way the program reads it at start-up, and the host text it yields parsed
// the way an upload parses it. The same bytes as the list of trusted servers
// ("trusted-hosts" beside it), and its values as fingerprints a user pastes.

#include "publish/ConnectionSettings.h"
#include "publish/Fingerprint.h"
#include "publish/FtpClient.h"
#include "publish/SettingsFile.h"
#include "publish/TrustedHosts.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One file per fuzzing process, rewritten for every input.
const std::string& settingsPath()
{
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
               "/pf-fuzz-settings-" + std::to_string(::getpid()) + ".dat";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length)
{
    const std::string& path = settingsPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (length > 0 && std::fwrite(data, 1, length, file) != length)
        std::abort();
    std::fclose(file);

    const pf::publish::ConnectionSettings settings = pf::publish::loadConnectionSettings(path);
    (void)pf::publish::parseFtpHost(settings.host, pf::publish::kDefaultFtpPort);
    (void)pf::publish::parseFingerprint(settings.user);
    (void)pf::publish::fingerprintAsHex(settings.password);

    const pf::publish::TrustedHosts trusted = pf::publish::TrustedHosts::load(path);
    (void)trusted.fingerprintOf(pf::publish::ConnectionKind::Sftp, settings.host, 22);

    // Keys as the reader meets them: empty, with blanks, in another case.
    pf::publish::SettingsFile reader;
    if (reader.openSettingsFile(path)) {
        for (const char* key : {"", "FTPHOST", " ftpuser", "ftppass ", "[", ";"})
            (void)reader.readSetting(key, "fallback");
    }
    return 0;
}
