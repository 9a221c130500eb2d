// The INI manager's map from names to sections and from keys to entries: one
// vector of pairs kept sorted by name in byte order, which is strcmp's order
// for names without a zero byte (the only names a document holds), and the
// order a save writes.
//
// A settings document is small (tens of entries) and read once per settings
// call, in the order it was saved, so a sorted vector beats a tree: an entry
// read in order is appended without a search, a lookup is a binary search
// over adjacent memory, and a document is a few allocations instead of one per
// node.  Inserting out of order moves the pairs behind the new one; at this
// size that is cheaper than a tree's node.
//
// Each change is all or nothing: a pair that cannot be made, or a vector that
// cannot grow, raises std::bad_alloc before the map changes, since the pairs
// are moved without raising.  A change invalidates iterators and references
// into the map, as a vector's does.
#ifndef VKSUTILS_INI_MGR_INI_MGR_SORTED_MAP_H
#define VKSUTILS_INI_MGR_INI_MGR_SORTED_MAP_H

#include <stddef.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

template <typename Value>
class IniMgrSortedMap {
public:
    using value_type = std::pair<std::string, Value>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return m_pairs.begin(); }
    iterator end() { return m_pairs.end(); }
    const_iterator begin() const { return m_pairs.begin(); }
    const_iterator end() const { return m_pairs.end(); }
    size_t size() const { return m_pairs.size(); }
    bool empty() const { return m_pairs.empty(); }
    void clear() { m_pairs.clear(); }

    iterator find(std::string_view name) {
        const iterator at = lowerBound(name);
        return at != m_pairs.end() && at->first == name ? at : m_pairs.end();
    }
    const_iterator find(std::string_view name) const {
        return const_cast<IniMgrSortedMap*>(this)->find(name);
    }
    size_t count(std::string_view name) const { return find(name) != end() ? 1 : 0; }

    // Puts value under name unless the name is there already; the iterator
    // names the pair of the name, and the flag tells whether it is new.
    std::pair<iterator, bool> emplace(std::string_view name, Value&& value) {
        const iterator at = lowerBound(name);
        if (at != m_pairs.end() && at->first == name) return {at, false};
        value_type made(std::string(name), std::move(value));
        return {m_pairs.insert(at, std::move(made)), true};
    }

    // The value of name, made empty when the name is not there.
    Value& operator[](std::string_view name) { return emplace(name, Value()).first->second; }

    // 1 when the name was there, else 0.
    size_t erase(std::string_view name) {
        const iterator at = find(name);
        if (at == m_pairs.end()) return 0;
        m_pairs.erase(at);
        return 1;
    }

private:
    static_assert(std::is_nothrow_move_constructible<value_type>::value &&
                      std::is_nothrow_move_assignable<value_type>::value,
                  "a change must not raise once its pair is made");

    // Names mostly come in the order they are kept (a saved file is read),
    // so the end is tried before the search.
    iterator lowerBound(std::string_view name) {
        if (m_pairs.empty() || std::string_view(m_pairs.back().first) < name) return m_pairs.end();
        return std::lower_bound(m_pairs.begin(), m_pairs.end(), name,
                                [](const value_type& pair, std::string_view wanted) {
                                    return std::string_view(pair.first) < wanted;
                                });
    }

    std::vector<value_type> m_pairs;
};

#endif  // VKSUTILS_INI_MGR_INI_MGR_SORTED_MAP_H
