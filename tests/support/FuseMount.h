#pragma once
// An exFAT file system in an image file, mounted through FUSE (exfat-fuse on
// a loop device) below a test's folder: a file system whose change time
// follows the modification time, as sshfs's and every fuseblk one's does.
// It needs root, losetup and mount.exfat-fuse; problem() says what was
// missing, for the test to skip. Unmounted and detached when it goes.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/vfs.h>
#include <unistd.h>

namespace pf::testing {

class ExfatFuseMount {
public:
    // folder ends with "/"; the image and the mount point are made in it.
    explicit ExfatFuseMount(const std::string& folder)
        : m_image(folder + "exfat.img"), m_point(folder + "exfat/")
    {
        if (::geteuid() != 0) {
            m_problem = "mounting a FUSE file system needs root";
            return;
        }
        std::error_code error;
        std::filesystem::create_directories(m_point, error);
        if (!run("truncate -s 16M '" + m_image + "' && mkfs.exfat '" + m_image + "' >/dev/null")) {
            m_problem = "mkfs.exfat (exfatprogs) made no file system";
            return;
        }
        m_device = output("losetup -f --show '" + m_image + "' 2>/dev/null");
        if (m_device.empty()) {
            m_problem = "no loop device for the image";
            return;
        }
        if (!run("mount.exfat-fuse '" + m_device + "' '" + m_point + "' >/dev/null 2>&1")) {
            m_problem = "mount.exfat-fuse (exfat-fuse) could not mount the image";
            return;
        }
        m_mounted = true;
        struct statfs system {};
        constexpr unsigned long kFuseMagic = 0x65735546;
        if (::statfs(m_point.c_str(), &system) != 0 ||
            static_cast<unsigned long>(system.f_type) != kFuseMagic)
            m_problem = "the mount is not a FUSE file system";
    }
    ~ExfatFuseMount()
    {
        if (m_mounted)
            (void)run("umount '" + m_point + "' 2>/dev/null || fusermount -u '" + m_point + "'");
        if (!m_device.empty())
            (void)run("losetup -d '" + m_device + "'");
    }
    ExfatFuseMount(const ExfatFuseMount&) = delete;
    ExfatFuseMount& operator=(const ExfatFuseMount&) = delete;

    const std::string& problem() const { return m_problem; }
    // The mounted folder, ending with "/".
    const std::string& folder() const { return m_point; }

private:
    static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }
    static std::string output(const std::string& command)
    {
        std::string text;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe))
                text += buffer;
            (void)::pclose(pipe);
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }

    std::string m_image;
    std::string m_point;
    std::string m_device;
    std::string m_problem;
    bool m_mounted = false;
};

} // namespace pf::testing
