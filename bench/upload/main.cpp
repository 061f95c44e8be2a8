// Upload speed: 200 files of 20 KB sent to a loopback FTP server (pyftpdlib)
// by uploadGallery (one connection for the whole gallery, passive and active
// mode, with and without a base folder) and by the curl command-line tool,
// once with one call per file and once with all files in one call, all in
// the same run against the same server. Prints files per second (the median
// of the rounds). Every method sends the whole gallery each round; each of
// uploadGallery's files travels under a temporary name, has its size checked
// and is renamed into place.
//
// Then, when the encrypted servers can run here (root, vsftpd and
// openssh-server installed), the same gallery by each connection kind: plain
// FTP and FTPS to vsftpd (TLS and session reuse required), SFTP to sshd,
// beside the curl tool sending all files in one call.
//
// Then the incremental publish: the same gallery published again unchanged,
// and again after one file changed, with the files stored (STOR), the logins
// and the time of each.
//
// Usage: bench_upload [files] [bytes per file] [rounds]

#include "publish/GalleryUpload.h"
#include "publish/ServerMark.h"
#include "tests/support/FtpTestServer.h"
#include "tests/support/SecureServers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using pf::publish::testing::FtpTestServer;

struct QuietHost : pf::publish::UploadHost {
    void showMessage(std::string_view, std::string_view) override {}
    void showUploadProgress() override {}
    void setStatusText(std::string_view) override {}
    void hideUploadControls() override {}
    void setProgress(int) override {}
    void keepAlive() override {}
};

bool runProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::size_t filesIn(const std::string& folder)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return 0;
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

// How many of the gallery's files the server was asked to store so far (the
// upload's own mark left out).
std::size_t galleryFilesStored(const FtpTestServer& server)
{
    const std::vector<std::string> stored = server.storedFiles();
    return static_cast<std::size_t>(
        std::count_if(stored.begin(), stored.end(), [](const std::string& name) {
            return !name.ends_with(pf::publish::kServerMarkName);
        }));
}

// A first publish, the same gallery again, and again after one file changed.
int incrementalPublish(const FtpTestServer& server, const pf::publish::ConnectionSettings& login,
                       const std::string& gallery, const std::vector<std::string>& names,
                       const pf::publish::UploadOptions& options)
{
    std::printf("incremental publish of the same %zu files (one connection)\n", names.size());
    for (const auto& entry : fs::directory_iterator(gallery))
        if (entry.path().filename().string().starts_with(".pictureforge-upload-"))
            fs::remove(entry.path());
    struct Step {
        const char* name;
        std::function<void()> before;
    } const steps[] = {
        {"first publish (no record)", [] {}},
        {"unchanged gallery", [] {}},
        {"one file changed",
         [&] {
             std::fstream file(gallery + "bilder/" + names.front(),
                               std::ios::binary | std::ios::in | std::ios::out);
             file.put('!');
         }},
    };
    int failures = 0;
    for (const Step& step : steps) {
        step.before();
        const std::size_t storedBefore = galleryFilesStored(server);
        const int loginsBefore = server.loginCount();
        QuietHost host;
        const auto start = std::chrono::steady_clock::now();
        const pf::publish::UploadReport report =
            pf::publish::uploadGallery(login, gallery, host, options);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::size_t stored = galleryFilesStored(server) - storedBefore;
        std::printf("  %-44s %5zu files stored  %3d unchanged  %2d login(s)  %7.3f s\n", step.name,
                    stored, report.filesUnchanged, server.loginCount() - loginsBefore, seconds);
        failures += report.filesFailed > 0 ? 1 : 0;
    }
    return failures;
}

// The same gallery by each connection kind to real servers on loopback, and
// the curl tool beside each (all files in one call). Needs root for the
// servers' user; without it says why and measures nothing.
int encryptedKinds(const std::string& gallery, const std::vector<std::string>& names,
                   const pf::publish::UploadOptions& galleryOptions, std::size_t fileSize,
                   int rounds)
{
    using pf::publish::ConnectionKind;
    namespace support = pf::publish::testing;
    if (const std::string why = support::secureServersUnavailable(); !why.empty()) {
        std::printf("encrypted kinds: not measured: %s\n", why.c_str());
        return 0;
    }
    support::LocalUser user;
    const std::string folder = fs::temp_directory_path() / ("pf-bench-" + user.name());
    fs::create_directories(folder + "/plain");
    fs::permissions(folder, fs::perms::owner_all | fs::perms::others_exec);
    const support::TestCertificate certificate =
        support::makeSelfSignedCertificate(folder, "server", "galerie.test");
    support::VsftpdServer ftps(user, &certificate, folder);
    support::VsftpdServer plain(user, nullptr, folder + "/plain");
    support::SshdServer sshd(folder);
    if (!user.made() || !ftps.started() || !plain.started() || !sshd.started()) {
        std::fprintf(stderr, "bench_upload: the encrypted servers did not start\n");
        fs::remove_all(folder);
        return 1;
    }
    pf::publish::UploadOptions options = galleryOptions;
    options.fullUpload = true;
    options.trustedFingerprints = {certificate.fingerprint, sshd.fingerprint()};
    const std::string userPassword = user.name() + ":" + user.password();
    const auto curlAll = [&](std::vector<std::string> arguments, const std::string& base) {
        for (const std::string& name : names) {
            arguments.push_back("-T");
            arguments.push_back(gallery + "bilder/" + name);
            arguments.push_back(base + "bilder/" + name);
        }
        runProgram(arguments);
    };
    struct Kind {
        const char* name;
        std::function<void()> run;
    };
    const auto upload = [&](ConnectionKind kind, const std::string& hostText) {
        return [&, kind, hostText]() {
            QuietHost host;
            const pf::publish::ConnectionSettings login{hostText, user.name(), user.password(),
                                                        kind};
            (void)pf::publish::uploadGallery(login, gallery, host, options);
        };
    };
    const std::vector<Kind> kinds = {
        {"uploadGallery, ftp (vsftpd)", upload(ConnectionKind::Ftp, plain.hostText())},
        {"uploadGallery, ftps (vsftpd, TLS required)",
         upload(ConnectionKind::Ftps, ftps.hostText())},
        {"uploadGallery, sftp (sshd)", upload(ConnectionKind::Sftp, sshd.hostText())},
        {"curl tool, ftps, all files in one call",
         [&] {
             curlAll(
                 {"curl", "-s", "-S", "--ssl-reqd", "-k", "--ftp-create-dirs", "-u", userPassword},
                 "ftp://" + ftps.hostText() + "/");
         }},
        {"curl tool, sftp, all files in one call",
         [&] {
             curlAll({"curl", "-s", "-S", "-k", "--ftp-create-dirs", "-u", userPassword},
                     "sftp://" + sshd.hostText() + "/~/");
         }},
    };
    std::printf("the same files by each connection kind, to real servers on loopback, median of "
                "%d rounds\n",
                rounds);
    int failures = 0;
    for (const Kind& kind : kinds) {
        std::vector<double> rates;
        for (int round = 0; round < rounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            kind.run();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const std::size_t arrived = filesIn(user.home() + "bilder");
            if (arrived != names.size()) {
                std::fprintf(stderr, "%s: only %zu of %zu files arrived\n", kind.name, arrived,
                             names.size());
                ++failures;
            }
            rates.push_back(static_cast<double>(names.size()) / seconds);
            for (const auto& entry : fs::directory_iterator(user.home()))
                fs::remove_all(entry.path());
        }
        std::sort(rates.begin(), rates.end());
        const double median = rates[rates.size() / 2];
        std::printf("  %-44s %8.1f files/s  %7.2f MB/s\n", kind.name, median,
                    median * static_cast<double>(fileSize) / 1e6);
    }
    for (const auto& entry : fs::directory_iterator(gallery))
        if (entry.path().filename().string().starts_with(".pictureforge-upload-"))
            fs::remove(entry.path());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    const int fileCount = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::size_t fileSize = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20 * 1024;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;

    FtpTestServer server;
    if (!server.started()) {
        std::fprintf(stderr, "bench_upload: the FTP server (python3-pyftpdlib) did not start\n");
        return 1;
    }
    const std::string gallery = server.scratch() + "gallery/";
    fs::create_directories(gallery + "bilder");
    fs::create_directories(gallery + "html");
    std::vector<std::string> names;
    for (int i = 0; i < fileCount; ++i) {
        names.push_back("img" + std::to_string(i) + ".jpg");
        std::ofstream out(gallery + "bilder/" + names.back(), std::ios::binary);
        std::string bytes(fileSize, '\0');
        for (std::size_t b = 0; b < fileSize; ++b)
            bytes[b] = static_cast<char>((b * 31 + static_cast<std::size_t>(i)) & 0xff);
        out << bytes;
    }

    const pf::publish::ConnectionSettings login{server.hostText(), server.user(), server.password(),
                                                pf::publish::ConnectionKind::Ftp};
    // The gallery's files as a build would name them.
    pf::publish::UploadOptions galleryOptions;
    for (const std::string& name : names)
        galleryOptions.files.push_back("bilder/" + name);
    const std::string userPassword = server.user() + ":" + server.password();
    const std::string base = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/";

    // Every method sends into the login folder, as a gallery upload does by
    // default, except one that names a base folder; the login folder is
    // emptied between rounds.
    struct Method {
        const char* name;
        std::string base; // where "bilder" lands, relative to the login folder
        std::function<void()> run;
    };
    pf::publish::ConnectionSettings activeLogin = login;
    activeLogin.activeMode = true;
    const std::vector<Method> methods = {
        {"uploadGallery, one connection", "",
         [&]() {
             QuietHost host;
             pf::publish::UploadOptions options = galleryOptions;
             options.fullUpload = true;
             (void)pf::publish::uploadGallery(login, gallery, host, options);
         }},
        {"uploadGallery, one connection, active mode", "",
         [&]() {
             QuietHost host;
             pf::publish::UploadOptions options = galleryOptions;
             options.fullUpload = true;
             (void)pf::publish::uploadGallery(activeLogin, gallery, host, options);
         }},
        {"uploadGallery, one connection, base folder", "site/",
         [&]() {
             QuietHost host;
             pf::publish::UploadOptions options = galleryOptions;
             options.remoteFolder = "site";
             options.fullUpload = true;
             (void)pf::publish::uploadGallery(login, gallery, host, options);
         }},
        {"curl tool, one call per file", "",
         [&]() {
             for (const std::string& name : names)
                 runProgram({"curl", "-s", "-S", "--ftp-create-dirs", "-u", userPassword, "-T",
                             gallery + "bilder/" + name, base + "bilder/" + name});
         }},
        {"curl tool, all files in one call", "",
         [&]() {
             std::vector<std::string> arguments = {"curl", "-s",        "-S", "--ftp-create-dirs",
                                                   "-u",   userPassword};
             for (const std::string& name : names) {
                 arguments.push_back("-T");
                 arguments.push_back(gallery + "bilder/" + name);
                 arguments.push_back(base + "bilder/" + name);
             }
             runProgram(arguments);
         }},
    };

    std::printf("upload of %d files of %zu bytes to pyftpdlib on loopback (plain FTP), passive "
                "mode unless named, median of %d rounds\n",
                fileCount, fileSize, rounds);
    int failures = 0;
    for (const Method& method : methods) {
        std::vector<double> rates;
        for (int round = 0; round < rounds; ++round) {
            if (!method.base.empty())
                fs::create_directory(server.root() + method.base);
            const auto start = std::chrono::steady_clock::now();
            method.run();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const std::size_t arrived = filesIn(server.root() + method.base + "bilder");
            if (arrived != static_cast<std::size_t>(fileCount)) {
                std::fprintf(stderr, "%s: only %zu of %d files arrived\n", method.name, arrived,
                             fileCount);
                ++failures;
            }
            rates.push_back(fileCount / seconds);
            for (const auto& entry : fs::directory_iterator(server.root()))
                fs::remove_all(entry.path());
        }
        std::sort(rates.begin(), rates.end());
        const double median = rates[rates.size() / 2];
        std::printf("  %-44s %8.1f files/s  %7.2f MB/s\n", method.name, median,
                    median * static_cast<double>(fileSize) / 1e6);
    }
    failures += encryptedKinds(gallery, names, galleryOptions, fileSize, rounds);
    failures += incrementalPublish(server, login, gallery, names, galleryOptions);
    return failures == 0 ? 0 : 1;
}
