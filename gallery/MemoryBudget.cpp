/*
 * Callers meet under one mutex: acquire queues its picture number and sleeps until it is the
 * lowest waiter and its bytes fit; release, and each grant, wake all waiters to recheck.
 */
#include "gallery/MemoryBudget.h"

namespace pf::gallery {

void MemoryBudget::acquire(int picture, std::size_t bytes)
{
    std::unique_lock lock(m_mutex);
    m_waiting.insert(picture);
    m_changed.wait(lock, [&] {
        const bool first = *m_waiting.begin() == picture;
        // m_held <= m_limit is tested first, so m_limit - m_held cannot wrap.
        const bool fits = m_held == 0 || (m_held <= m_limit && bytes <= m_limit - m_held);
        return first && fits;
    });
    m_waiting.erase(picture);
    m_held += bytes;
    // The next waiter in line may fit too.
    m_changed.notify_all();
}

void MemoryBudget::release(std::size_t bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_held -= bytes;
    }
    m_changed.notify_all();
}

} // namespace pf::gallery
