#pragma once
// MemoryBudget: keeps the memory that pictures in work hold together below
// a limit. A picture asks for its estimated bytes before it takes them and
// gives them back when done. Requests are granted in picture order, so a
// large picture is not overtaken forever by small ones, and a request is
// always granted when nothing else is held, so a picture larger than the
// whole budget still gets made (alone).

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>

namespace pf::gallery {

class MemoryBudget {
public:
    explicit MemoryBudget(std::size_t limit) : m_limit(limit) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Waits until `bytes` fit beside what is held and no lower-numbered
    // picture is still waiting, then takes them.
    void acquire(int picture, std::size_t bytes);
    void release(std::size_t bytes);

    std::size_t limit() const { return m_limit; }

private:
    std::size_t m_limit;
    std::size_t m_held = 0;
    std::set<int> m_waiting;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// Takes bytes on construction and gives them back when it goes.
class BudgetShare {
public:
    BudgetShare(MemoryBudget& budget, int picture, std::size_t bytes)
        : m_budget(budget), m_bytes(bytes)
    {
        m_budget.acquire(picture, m_bytes);
    }
    ~BudgetShare() { m_budget.release(m_bytes); }
    BudgetShare(const BudgetShare&) = delete;
    BudgetShare& operator=(const BudgetShare&) = delete;

private:
    MemoryBudget& m_budget;
    std::size_t m_bytes;
};

} // namespace pf::gallery
