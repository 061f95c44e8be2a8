#pragma once
// An unchanged rebuild that starts with nothing in the page cache, as on an
// external disk or a network share where the photos live: what it reads
// from disk and how long it takes, against reading the sources once.

#include <cstdint>
#include <functional>
#include <string>

namespace pf::bench {

// What one measured run of a process cost.
struct ColdRun {
    double seconds = 0;
    std::uint64_t bytesRead = 0; // from disk, not from the page cache
};

// Drops the page cache, runs warm (a build elsewhere, which brings the
// program, its libraries and fonts back: what the rebuild reads from the
// photos' disk is measured, not from the system's), runs rebuild, then drops
// the cache again and reads every file of sources once. Prints both and the
// goals. Needs root to drop the cache; otherwise prints a notice and
// measures nothing.
// where says where the sources are, for the heading.
void measureColdRebuild(const std::string& where, const std::string& sources,
                        const std::function<void()>& warm, const std::function<ColdRun()>& rebuild);

} // namespace pf::bench
