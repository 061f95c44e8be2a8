#pragma once
// SlowDisk: a disk that reads no faster than an external one, for measuring
// what a build reads where the photos live. An ext4 file system in a file
// of the work folder is mounted through a loop device, and the block I/O
// controller holds reads from it to a rate for this process and every
// process it starts from then on. Everything is undone when it goes.
//
// Needs root, a free loop device, mkfs.ext4, and the blkio
// (cgroup v1) or io (cgroup v2) controller; otherwise usable() is false and
// reason() says why.

#include <cstdint>
#include <string>

namespace pf::bench {

class SlowDisk {
public:
    SlowDisk(const std::string& work, std::uint64_t bytes, std::uint64_t readBytesPerSecond);
    ~SlowDisk();
    SlowDisk(const SlowDisk&) = delete;
    SlowDisk& operator=(const SlowDisk&) = delete;

    bool usable() const { return m_reason.empty(); }
    const std::string& reason() const { return m_reason; }
    // Where the file system is mounted, with a trailing "/".
    std::string folder() const { return m_mountPoint + "/"; }

private:
    bool attach(std::uint64_t bytes);
    bool throttle(std::uint64_t readBytesPerSecond);

    std::string m_image;
    std::string m_device;
    int m_loop = -1; // the loop device, open while the image is attached
    std::string m_mountPoint;
    std::string m_group;       // the controller's folder of our own
    std::string m_parentProcs; // where this process goes back to
    bool m_mounted = false;
    std::string m_reason;
};

} // namespace pf::bench
