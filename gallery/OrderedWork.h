#pragma once
// runInOrder: runs numbered pieces of work on a few worker threads while the
// calling thread decides when each piece starts and hears of each finished
// piece in number order. The gallery build makes its pictures this way: the
// work is parallel, yet the host (which is not thread-safe) is only ever
// called from the thread that started the build.

#include <chrono>
#include <functional>

namespace pf::gallery {

// How often the calling thread calls keepAlive while it waits.
inline constexpr std::chrono::milliseconds kKeepAliveInterval{30};

struct OrderedWork {
    int count = 0; // pieces 0 .. count - 1
    int jobs = 1;  // worker threads, and the most pieces running at once
    // Does piece i; runs on a worker thread. Must not throw.
    std::function<void(int)> run;
    // Asked on the calling thread right before each piece is started; true
    // starts no further piece (those running are finished). May be empty.
    std::function<bool()> stopBeforeNext;
    // Called on the calling thread for each finished piece, in order 0, 1, ...
    // May be empty.
    std::function<void(int)> finished;
    // Called on the calling thread about every kKeepAliveInterval while it
    // waits for the workers. May be empty.
    std::function<void()> keepAlive;
};

// Runs the work and returns when every started piece has finished and been
// reported. Returns the number of pieces started: count, unless
// stopBeforeNext stopped it earlier. When no thread can be started the
// pieces run on the calling thread, one after the other.
int runInOrder(const OrderedWork& work);

} // namespace pf::gallery
