/*
 * Builds a disk that reads slowly, for benchmarks. The constructor makes an image file of the
 * given size, formats it ext4, attaches it to a free loop device and mounts it, then moves this
 * process into a new block I/O cgroup that caps reads from that device. Each step stops at its
 * first failure and records a reason, which usable() reads. The destructor undoes only the steps
 * recorded as done.
 */
#include "SlowDisk.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <fcntl.h>
#include <linux/loop.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so each tool runs with this process's environment.
extern char** environ;

namespace pf::bench {

namespace {

namespace fs = std::filesystem;

// Runs argv (found on PATH), its output dropped; whether it succeeded.
bool runTool(const std::vector<std::string>& argv)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams are dropped, so only the exit status reports the outcome.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t child = -1;
    const int spawned =
        posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Counts as success only if the spawn worked, that same child was reaped and it exited
    // normally with status 0. A tool killed by a signal counts as a failure.
    return spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    out.flush();
    // Flushing before the check makes a write that a cgroup file refuses show up here as false.
    return static_cast<bool>(out);
}

} // namespace

SlowDisk::SlowDisk(const std::string& work, std::uint64_t bytes, std::uint64_t readBytesPerSecond)
{
    // The loop, mount and cgroup steps all need root. Returning here leaves every member empty, so
    // the destructor does nothing.
    if (::geteuid() != 0) {
        m_reason = "needs root";
        return;
    }
    fs::create_directories(work);
    m_image = work + "/slow-disk.img";
    m_mountPoint = work + "/slow-disk";
    if (attach(bytes) && throttle(readBytesPerSecond))
        return;
    // Keeps the more specific reason if a step already set one. throttle's stat failure sets none.
    if (m_reason.empty())
        m_reason = "cannot be set up";
}

bool SlowDisk::attach(std::uint64_t bytes)
{
    {
        // Truncates or creates the file, and closes it at the end of this scope, before it is
        // resized.
        std::ofstream image(m_image, std::ios::binary | std::ios::trunc);
    }
    std::error_code error;
    fs::resize_file(m_image, bytes, error);
    if (error) {
        m_reason = "cannot make " + m_image;
        return false;
    }
    if (!runTool({"mkfs.ext4", "-q", "-F", m_image})) {
        m_reason = "mkfs.ext4 failed";
        return false;
    }
    // A free loop device, given the image.
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int number = control < 0 ? -1 : ::ioctl(control, LOOP_CTL_GET_FREE);
    if (control >= 0)
        ::close(control);
    if (number < 0) {
        m_reason = "no free loop device";
        return false;
    }
    m_device = "/dev/loop" + std::to_string(number);
    m_loop = ::open(m_device.c_str(), O_RDWR | O_CLOEXEC);
    const int backing = ::open(m_image.c_str(), O_RDWR | O_CLOEXEC);
    // Once LOOP_SET_FD succeeds, the loop device holds the image, so the backing descriptor can be
    // closed either way.
    const bool attached = m_loop >= 0 && backing >= 0 && ::ioctl(m_loop, LOOP_SET_FD, backing) == 0;
    if (backing >= 0)
        ::close(backing);
    if (!attached) {
        if (m_loop >= 0)
            ::close(m_loop);
        // Reset so the destructor will not clear a device that was never attached.
        m_loop = -1;
        m_reason = "cannot attach " + m_device;
        return false;
    }
    fs::create_directories(m_mountPoint);
    if (::mount(m_device.c_str(), m_mountPoint.c_str(), "ext4", 0, nullptr) != 0) {
        m_reason = "cannot mount " + m_device;
        return false;
    }
    m_mounted = true;
    return true;
}

bool SlowDisk::throttle(std::uint64_t readBytesPerSecond)
{
    struct stat device {};
    if (::stat(m_device.c_str(), &device) != 0)
        return false;
    // The controllers key devices as "major:minor". For example, loop3 gives "7:3", and the v2
    // line becomes "7:3 rbps=100000000".
    const std::string number =
        std::to_string(major(device.st_rdev)) + ":" + std::to_string(minor(device.st_rdev));
    // The pid in the name keeps concurrent runs in separate groups.
    const std::string name = "pictureforge-bench-" + std::to_string(::getpid());
    const std::string pid = std::to_string(::getpid());
    if (fs::exists("/sys/fs/cgroup/blkio/blkio.throttle.read_bps_device")) {
        m_group = "/sys/fs/cgroup/blkio/" + name;
        m_parentProcs = "/sys/fs/cgroup/blkio/cgroup.procs";
        fs::create_directory(m_group);
        if (!writeText(m_group + "/blkio.throttle.read_bps_device",
                       number + " " + std::to_string(readBytesPerSecond) + "\n")) {
            m_reason = "the blkio controller refused the limit";
            return false;
        }
    } else if (fs::exists("/sys/fs/cgroup/cgroup.controllers")) {
        m_group = "/sys/fs/cgroup/" + name;
        m_parentProcs = "/sys/fs/cgroup/cgroup.procs";
        (void)writeText("/sys/fs/cgroup/cgroup.subtree_control", "+io\n");
        fs::create_directory(m_group);
        if (!writeText(m_group + "/io.max",
                       number + " rbps=" + std::to_string(readBytesPerSecond) + "\n")) {
            m_reason = "the io controller refused the limit";
            return false;
        }
    } else {
        m_reason = "no block I/O controller";
        return false;
    }
    // Joining comes last. Processes started from now on inherit the group and its limit.
    if (!writeText(m_group + "/cgroup.procs", pid + "\n")) {
        m_reason = "cannot join " + m_group;
        return false;
    }
    return true;
}

SlowDisk::~SlowDisk()
{
    // The process moves back first, because a cgroup that still has members cannot be removed.
    if (!m_group.empty()) {
        (void)writeText(m_parentProcs, std::to_string(::getpid()) + "\n");
        ::rmdir(m_group.c_str());
    }
    // Unmounted before LOOP_CLR_FD, since a mounted device is busy.
    if (m_mounted)
        ::umount(m_mountPoint.c_str());
    if (m_loop >= 0) {
        (void)::ioctl(m_loop, LOOP_CLR_FD);
        ::close(m_loop);
    }
    std::error_code ignored;
    // Errors are ignored: when setup stopped early, these paths may not exist.
    fs::remove(m_mountPoint, ignored);
    fs::remove(m_image, ignored);
}

} // namespace pf::bench
