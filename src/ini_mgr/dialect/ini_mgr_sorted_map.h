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
#ifndef VKSUTILS_INI_MGR_DIALECT_INI_MGR_SORTED_MAP_H
#define VKSUTILS_INI_MGR_DIALECT_INI_MGR_SORTED_MAP_H

#include <stddef.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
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
    // Room for count pairs, so that a map whose size can be guessed grows
    // once.  Raises std::bad_alloc with the map as it was.
    void reserve(size_t count) { m_pairs.reserve(count); }
    size_t capacity() const { return m_pairs.capacity(); }

    iterator find(std::string_view name) {
        const iterator at = lowerBound(name);
        return at != m_pairs.end() && at->first == name ? at : m_pairs.end();
    }
    const_iterator find(std::string_view name) const {
        return const_cast<IniMgrSortedMap*>(this)->find(name);
    }
    size_t count(std::string_view name) const { return find(name) != end() ? 1 : 0; }

    // Makes a value of args under name unless the name is there already;
    // the iterator names the pair of the name, and the flag tells whether it
    // is new.
    template <typename... Args>
    std::pair<iterator, bool> tryEmplace(std::string_view name, Args&&... args) {
        const iterator at = lowerBound(name);
        if (at != m_pairs.end() && at->first == name) return {at, false};
        if (at == m_pairs.end()) {
            // Made in place at the end, where a read puts every entry.
            if (m_pairs.capacity() == 0) m_pairs.reserve(k_FirstRoom);
            m_pairs.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                                 std::forward_as_tuple(std::forward<Args>(args)...));
            return {m_pairs.end() - 1, true};
        }
        return {m_pairs.emplace(at, std::piecewise_construct, std::forward_as_tuple(name),
                                std::forward_as_tuple(std::forward<Args>(args)...)),
                true};
    }
    // As tryEmplace with a value made elsewhere, which stays as it is when
    // the name is there already.
    std::pair<iterator, bool> emplace(std::string_view name, Value&& value) {
        return tryEmplace(name, std::move(value));
    }

    // The value of name, made empty when the name is not there.
    Value& operator[](std::string_view name) { return tryEmplace(name).first->second; }

    // 1 when the name was there, else 0.
    size_t erase(std::string_view name) {
        const iterator at = find(name);
        if (at == m_pairs.end()) return 0;
        m_pairs.erase(at);
        return 1;
    }

private:
    // The room a map gets with its first pair, so that a small document
    // grows its vector a few times rather than at every power of two.
    static constexpr size_t k_FirstRoom = 8;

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

#endif  // VKSUTILS_INI_MGR_DIALECT_INI_MGR_SORTED_MAP_H
