/*
 * Runs numbered pieces on worker threads while the calling thread alone queues each piece, reports
 * finished ones in number order and calls keepAlive. Workers and the calling thread share, under
 * one mutex, a queue of piece numbers, a done flag per piece, a count of completed pieces and a
 * closing flag, and wake each other through two condition variables. The calling thread loops: it
 * reports the finished prefix, queues another piece while fewer than jobs are outstanding, and
 * otherwise waits up to kKeepAliveInterval for a completion.
 */
#include "gallery/OrderedWork.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pf::gallery {

namespace {

using Clock = std::chrono::steady_clock;

// The inline path reports each piece right after running it, so order holds by itself, and calls
// keepAlive after every piece instead of on a timer.
int runOnCallingThread(const OrderedWork& work)
{
    int started = 0;
    for (; started < work.count; ++started) {
        if (work.stopBeforeNext && work.stopBeforeNext())
            break;
        work.run(started);
        if (work.finished)
            work.finished(started);
        if (work.keepAlive)
            work.keepAlive();
    }
    return started;
}

} // namespace

int runInOrder(const OrderedWork& work)
{
    if (work.count <= 0)
        return 0;
    // count is at least 1 here, so the clamp is well formed: jobs 8 with count 3 makes 3 threads,
    // and jobs 0 makes 1.
    const int jobs = std::clamp(work.jobs, 1, work.count);

    std::mutex mutex;
    std::condition_variable wake;     // workers: a piece is queued, or closing
    std::condition_variable finished; // calling thread: a piece is done
    std::deque<int> queue;
    std::vector<char> done(static_cast<std::size_t>(work.count), 0);
    int completed = 0;
    bool closing = false;

    const auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return closing || !queue.empty(); });
            // An empty queue after the wait means closing was set.
            if (queue.empty())
                return;
            const int piece = queue.front();
            queue.pop_front();
            // The lock is released while the piece runs so that other workers and the calling
            // thread can go on.
            lock.unlock();
            work.run(piece);
            lock.lock();
            done[static_cast<std::size_t>(piece)] = 1;
            ++completed;
            finished.notify_one();
        }
    };

    std::vector<std::thread> threads;
    try {
        for (int i = 0; i < jobs; ++i)
            threads.emplace_back(worker);
    } catch (const std::system_error&) {
        // Fewer threads than asked for still do the work.
    }
    // When only some threads started, up to jobs pieces are still queued, and the extra ones wait
    // in the queue for a free worker.
    if (threads.empty())
        return runOnCallingThread(work);

    int dispatched = 0;
    int reported = 0;
    bool stopped = false;
    Clock::time_point lastKeepAlive = Clock::now();
    const auto keepAliveIfDue = [&] {
        if (work.keepAlive && Clock::now() - lastKeepAlive >= kKeepAliveInterval) {
            work.keepAlive();
            lastKeepAlive = Clock::now();
        }
    };

    for (;;) {
        // Report what has finished, in order, without holding the lock while
        // the host runs.
        int ready = reported;
        int running = 0;
        {
            std::lock_guard lock(mutex);
            // The scan stops at the first unfinished piece: with 0 and 2 done and 1 still running,
            // ready becomes 1, and piece 2 waits for 1.
            while (ready < dispatched && done[static_cast<std::size_t>(ready)])
                ++ready;
            // This count includes pieces that are queued but not yet taken by a worker.
            running = dispatched - completed;
        }
        for (; reported < ready; ++reported) {
            if (work.finished)
                work.finished(reported);
        }
        keepAliveIfDue();

        if (!stopped && dispatched < work.count && running < jobs) {
            // stopBeforeNext is asked only when a slot is free, right before a piece is queued,
            // and never again once it has returned true.
            if (work.stopBeforeNext && work.stopBeforeNext()) {
                stopped = true;
                continue;
            }
            {
                std::lock_guard lock(mutex);
                queue.push_back(dispatched);
            }
            ++dispatched;
            wake.notify_one();
            continue;
        }
        // The loop ends only when every queued piece has been reported.
        if (reported == dispatched && (stopped || dispatched == work.count))
            break;

        {
            std::unique_lock lock(mutex);
            const int seen = completed;
            // The wait is bounded by the interval so that keepAliveIfDue runs about that often
            // even while no piece finishes.
            finished.wait_for(lock, kKeepAliveInterval, [&] { return completed != seen; });
        }
    }

    {
        std::lock_guard lock(mutex);
        // closing is set under the lock so that a waiting worker's predicate sees it; the workers
        // then exit and are joined before the shared state goes out of scope.
        closing = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    return dispatched;
}

} // namespace pf::gallery
