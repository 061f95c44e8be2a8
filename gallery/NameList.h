#pragma once
// NameList: names in the order they were added, each at most once, looked up
// by hash. The names lie end to end in one string and the index holds only
// numbers: a list of hundreds of thousands of file names is copied, compared
// and freed as a few blocks, and a lookup touches two places in memory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace pf::gallery {

class NameList {
public:
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        Iterator() = default;
        Iterator(const NameList* list, std::size_t at) : m_list(list), m_at(at) {}
        std::string_view operator*() const { return (*m_list)[m_at]; }
        std::string_view operator[](difference_type n) const
        {
            return (*m_list)[m_at + static_cast<std::size_t>(n)];
        }
        Iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++m_at;
            return before;
        }
        Iterator& operator--()
        {
            --m_at;
            return *this;
        }
        Iterator operator--(int)
        {
            Iterator before = *this;
            --m_at;
            return before;
        }
        Iterator& operator+=(difference_type n)
        {
            m_at += static_cast<std::size_t>(n);
            return *this;
        }
        Iterator& operator-=(difference_type n)
        {
            m_at -= static_cast<std::size_t>(n);
            return *this;
        }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b)
        {
            return static_cast<difference_type>(a.m_at) - static_cast<difference_type>(b.m_at);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.m_at <=> b.m_at; }

    private:
        const NameList* m_list = nullptr;
        std::size_t m_at = 0;
    };

    NameList() = default;
    NameList(std::initializer_list<std::string_view> names);

    // Adds name unless it is listed already; true when it was added.
    bool add(std::string_view name);
    bool contains(std::string_view name) const;
    // Drops the names for which drop returns true; the others keep their order.
    void removeIf(const std::function<bool(std::string_view)>& drop);
    // Room for this many names of this many bytes in all, without growing.
    void reserve(std::size_t names, std::size_t bytes);

    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    std::string_view operator[](std::size_t at) const
    {
        const std::size_t start = at == 0 ? 0 : m_ends[at - 1];
        return std::string_view(m_text).substr(start, m_ends[at] - start);
    }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }
    // The names as strings, in order.
    std::vector<std::string> strings() const;

    // The same names in the same order.
    bool operator==(const NameList& other) const
    {
        return m_ends == other.m_ends && m_text == other.m_text;
    }

private:
    // One place of the index: the low bits of the name's hash, which also
    // tell where its search starts, and its row + 1 (0: an empty place).
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t row = 0;
    };
    static std::uint32_t hashOf(std::string_view name);
    // The place that holds name, or the empty place where it would go.
    std::size_t placeOf(std::string_view name, std::uint32_t hash) const;
    // Makes the index hold at least twice as many places as names.
    void index(std::size_t names);

    std::string m_text;              // the names, end to end
    std::vector<std::size_t> m_ends; // where each name ends in m_text
    std::vector<Slot> m_slots;       // open addressing; the size a power of two
};

} // namespace pf::gallery
