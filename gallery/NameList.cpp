/*
 * Keeps names in one string and a list of end offsets, with an open-addressing index of hash and
 * row. add grows the index before its lookup, placeOf probes linearly from the hash, and removeIf
 * rebuilds a new list.
 */
#include "gallery/NameList.h"

#include <bit>
#include <stdexcept>

namespace pf::gallery {

NameList::NameList(std::initializer_list<std::string_view> names)
{
    for (const std::string_view name : names)
        add(name);
}

std::uint32_t NameList::hashOf(std::string_view name)
{
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
}

std::size_t NameList::placeOf(std::string_view name, std::uint32_t hash) const
{
    // The index has more places than names, so the probe meets an empty place and ends; & mask
    // wraps because the size is a power of two.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t place = hash & mask;; place = (place + 1) & mask) {
        const Slot& slot = m_slots[place];
        if (slot.row == 0 || (slot.hash == hash && (*this)[slot.row - 1] == name))
            return place;
    }
}

void NameList::index(std::size_t names)
{
    // E.g. 10 names: max(16, 20) = 20, rounded up to 32 places.
    const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(16, names * 2));
    if (wanted <= m_slots.size())
        return;
    if (names >= UINT32_MAX)
        throw std::length_error("NameList: too many names");
    m_slots.assign(wanted, Slot{});
    const std::size_t mask = wanted - 1;
    // Names are distinct, so each row takes the first empty place without a comparison.
    for (std::size_t row = 0; row < m_ends.size(); ++row) {
        const std::uint32_t hash = hashOf((*this)[row]);
        std::size_t place = hash & mask;
        while (m_slots[place].row != 0)
            place = (place + 1) & mask;
        m_slots[place] = {hash, static_cast<std::uint32_t>(row + 1)};
    }
}

bool NameList::add(std::string_view name)
{
    // Grow first: a rebuild moves places, so the slot must be found afterwards.
    index(m_ends.size() + 1);
    const std::uint32_t hash = hashOf(name);
    Slot& slot = m_slots[placeOf(name, hash)];
    if (slot.row != 0)
        return false;
    m_text.append(name);
    m_ends.push_back(m_text.size());
    slot = {hash, static_cast<std::uint32_t>(m_ends.size())};
    return true;
}

bool NameList::contains(std::string_view name) const
{
    return !m_slots.empty() && m_slots[placeOf(name, hashOf(name))].row != 0;
}

void NameList::removeIf(const std::function<bool(std::string_view)>& drop)
{
    // A fresh list keeps rows dense and the index free of removed names.
    NameList kept;
    kept.reserve(size(), m_text.size());
    for (const std::string_view name : *this)
        if (!drop(name))
            kept.add(name);
    *this = std::move(kept);
}

void NameList::reserve(std::size_t names, std::size_t bytes)
{
    m_text.reserve(bytes);
    m_ends.reserve(names);
    index(names);
}

std::vector<std::string> NameList::strings() const
{
    return {begin(), end()};
}

} // namespace pf::gallery
