// An open-addressed hash table of places: the positions of records that the
// caller keeps in an array of its own, found by the hash of their names.
// The table stores only 32-bit places (a slot is free or holds one), so a
// record costs some eight to sixteen bytes of table beside itself, where a
// node-based map costs a node, a heap block and its header per record.
//
// The caller says which record a lookup is after (same(place)) and gives
// each record's hash when the table is rebuilt; the table is never more than
// half full, so that a lookup ends at a free slot soon.
#ifndef VKSUTILS_FOUNDATION_PLACE_INDEX_H
#define VKSUTILS_FOUNDATION_PLACE_INDEX_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace zq {
namespace vyn {

// FNV-1a over bytes, continuing from hash.
inline uint32_t hashBytes(const void* bytes, size_t length, uint32_t hash = 2166136261u) {
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < length; ++i) {
        hash ^= p[i];
        hash *= 16777619u;
    }
    return hash;
}

class PlaceIndex {
public:
    static constexpr int32_t k_Free = -1;

    // The slot of the record for which same(place) holds, or the free slot
    // where a record of that hash goes.  The table must not be empty.
    template <typename Same>
    uint32_t slotOf(uint32_t hash, Same same) const {
        const uint32_t mask = static_cast<uint32_t>(m_slots.size()) - 1;
        uint32_t slot = hash & mask;
        while (m_slots[slot] != k_Free && !same(static_cast<uint32_t>(m_slots[slot])))
            slot = (slot + 1) & mask;
        return slot;
    }

    bool empty() const { return m_slots.empty(); }
    int32_t& operator[](uint32_t slot) { return m_slots[slot]; }
    int32_t operator[](uint32_t slot) const { return m_slots[slot]; }

    // Makes room for one more record beside the count held, rebuilding the
    // table with hashOf(place) for places 0 to count - 1 when it would be
    // more than half full.  Raises std::bad_alloc.
    template <typename HashOf>
    void reserveOneMore(size_t count, HashOf hashOf) {
        if (2 * (count + 1) <= m_slots.size()) return;
        std::vector<int32_t> slots(m_slots.size() < 32 ? 64 : m_slots.size() * 2, k_Free);
        m_slots.swap(slots);
        for (size_t place = 0; place < count; ++place) {
            add(hashOf(static_cast<uint32_t>(place)), static_cast<uint32_t>(place));
        }
    }

    // Files a place not in the table under its hash; reserveOneMore made
    // the room.
    void add(uint32_t hash, uint32_t place) {
        m_slots[slotOf(hash, [](uint32_t) { return false; })] = static_cast<int32_t>(place);
    }

    void clear() { std::vector<int32_t>().swap(m_slots); }

private:
    std::vector<int32_t> m_slots;
};

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_PLACE_INDEX_H
