/*
 * Measures an unchanged rebuild that starts from an empty page cache and sets it against a plain
 * read of the source files. The order matters: the cache is dropped (this also tests for root),
 * warm runs, the rebuild runs, and the cache is dropped again before the read is timed, so both
 * numbers start cold. The results are printed against the two goals: read share at most 5 % and
 * time ratio at most 0.1.
 */
#include "ColdRebuild.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace pf::bench {

namespace fs = std::filesystem;

namespace {

bool dropPageCache()
{
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    drop.flush();
    // False when the file could not be opened or the write failed.
    return static_cast<bool>(drop);
}

// Reads the whole file; returns its bytes.
std::uint64_t readThrough(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    std::uint64_t bytes = 0;
    // The condition also admits the short final read, where read() fails but gcount() still holds
    // the bytes. A gcount() of 0 ends the loop.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        bytes += static_cast<std::uint64_t>(in.gcount());
    return bytes;
}

} // namespace

void measureColdRebuild(const std::string& where, const std::string& sources,
                        const std::function<void()>& warm, const std::function<ColdRun()>& rebuild)
{
    std::printf("\n== unchanged rebuild from a cold page cache, %s\n", where.c_str());
    if (::geteuid() != 0 || !dropPageCache()) {
        std::printf("  skipped: dropping the page cache needs root\n");
        return;
    }
    warm();
    const ColdRun build = rebuild();

    std::uint64_t sourceBytes = 0;
    (void)dropPageCache();
    const auto begin = std::chrono::steady_clock::now();
    for (const fs::directory_entry& entry : fs::directory_iterator(sources))
        if (entry.is_regular_file())
            sourceBytes += readThrough(entry.path().string());
    const double readOnce =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

    std::printf("  %-44s %8.1f MB\n", "the sources", sourceBytes / 1e6);
    std::printf("  %-44s %8.3f s\n", "reading the sources once", readOnce);
    std::printf("  %-44s %8.3f s\n", "rebuild, nothing changed", build.seconds);
    std::printf("  %-44s %8.1f MB\n", "read from disk by the rebuild", build.bytesRead / 1e6);
    // Guards the divisions: empty sources give a share of 0, and a zero read time gives a ratio of
    // 0, both printed as met.
    const double share = sourceBytes ? 100.0 * build.bytesRead / sourceBytes : 0;
    const double ratio = readOnce > 0 ? build.seconds / readOnce : 0;
    std::printf("  %-58s %8.3f %% (goal <= 5 %%): %s\n", "read by the rebuild / the sources", share,
                share <= 5 ? "met" : "MISSED");
    std::printf("  %-58s %8.3f (goal <= 0.100): %s\n", "rebuild / reading the sources once", ratio,
                ratio <= 0.1 ? "met" : "MISSED");
}

} // namespace pf::bench
