// The registry: the registrar's components by identifier, one entry per
// identifier, each entry owning its CvksComponent.  What its users rely on:
//
// - Order.  forEach visits the entries in ascending identifier order (that
//   of registry_key.h: Data1, Data2, Data3 as unsigned numbers, then Data4
//   byte by byte), which is the order of enumeration.
// - Replacement.  Inserting an identifier that is present swaps the new
//   component in and hands the old one back to the caller, who destroys it;
//   the number of entries does not change.
// - All or nothing.  Inserting a new identifier either stores it or raises
//   std::bad_alloc with the registry exactly as it was and the component
//   still the caller's.  Finding, removing, walking and clearing never
//   allocate and never raise.
// - Positions.  find can take a position: a number, opaque to the caller,
//   that a walk over identifiers in ascending order keeps from one call to
//   the next, starting at 0.  When it names the entry sought the search is
//   skipped; it is then moved past the entry found, or to where a missing
//   one would be.  Any value is safe: a stale one (the registry changed
//   meanwhile) or a made-up one only costs the search.
// - No lock.  Its owner serialises every call; the registrar does so with
//   its own lock.
//
// How it is laid out, and what that costs.  The entries lie in sorted
// blocks of at most a block capacity (k_BlockCapacity unless a test asks
// for less), found through an index that holds a key separating each block
// from the one before.  A lookup is two halving searches over contiguous
// keys, the index and then one block: log n comparisons in all, as in one
// sorted array.  Inserting or removing moves entries within one block only,
// so registering n components one call at a time costs n log n in any
// order, where one sorted array costs n squared.  A full block splits in
// two halves, except that an entry beyond the last one starts a new block,
// so that registering in identifier order fills every block; a block
// drained to a quarter joins a neighbour that has room for it.  The index
// moves one key and one block header per split or join, which happens once
// per half a block of registrations: its share grows with n, but stays
// below the move within the block for any registry the target can hold.
#ifndef VKSUTILS_REGISTRAR_REGISTRY_H
#define VKSUTILS_REGISTRAR_REGISTRY_H

#include <stddef.h>

#include <memory>
#include <type_traits>
#include <vector>

#include "registrar/component.h"
#include "registrar/registry_key.h"

class CvksRegistry {
public:
    // Entries per block.  A block of 256 entries (6 KB) moves about 2 KB on
    // an insertion at random, and a registry of 100,000 has an index of some
    // 550 blocks, whose keys fit in the first-level cache.  Smaller blocks
    // move less per insertion but make the index move more per split; this
    // size keeps the index's share the smaller one up to a few million
    // entries, more than the target's memory holds.
    static constexpr size_t k_BlockCapacity = 256;

    // Empty.  blockCapacity is clamped to at least 4 and at most 65,535 (a
    // position keeps the place within a block in 16 bits).
    explicit CvksRegistry(size_t blockCapacity = k_BlockCapacity) noexcept;
    // Destroys every component.
    ~CvksRegistry();

    size_t size() const noexcept { return m_size; }

    // Stores the component (not null) under its identifier.  Afterwards
    // `component` holds the component that had the identifier before, or
    // null.  Raises std::bad_alloc when a new identifier finds no room:
    // then the registry is as it was and `component` still holds the new
    // component.
    void insert(std::unique_ptr<CvksComponent>& component);

    // The component with the identifier, or null.  position, when given, is
    // tried first and moved on (above).
    CvksComponent* find(const GUID& identifier, size_t* position = nullptr) noexcept;

    // Takes the entry of the identifier out and gives its component to the
    // caller; null when there is none.
    std::unique_ptr<CvksComponent> remove(const GUID& identifier) noexcept;

    // Destroys every component; the registry is empty.
    void clear() noexcept;

    // Calls visit(const RegistryKey&, CvksComponent&) on every entry in
    // identifier order.  visit must not insert or remove.
    template <typename Visit>
    void forEach(Visit&& visit) {
        for (const Block& block : m_blocks) {
            for (const Entry& entry : block) visit(entry.key, *entry.component);
        }
    }

    CvksRegistry(const CvksRegistry&) = delete;
    CvksRegistry& operator=(const CvksRegistry&) = delete;

private:
    // Plain bytes (the component owned through a bare pointer), so that a
    // block moves its entries with one memmove.
    struct Entry {
        RegistryKey key;
        CvksComponent* component;  // owned
    };
    static_assert(std::is_trivially_copyable<Entry>::value, "entries move as bytes");
    using Block = std::vector<Entry>;

    // A block and an offset within it; the offset may be the block's size.
    struct Place {
        size_t block;
        size_t offset;
    };

    // Where an entry of the key is or would go; the registry is not empty.
    Place lowerBound(const RegistryKey& key) const noexcept;
    // The position of a place, the end of a block counting as the start of
    // the next one.
    size_t positionOf(Place place) const noexcept;

    void insertFirst(const Entry& entry);
    void insertSplitting(Place place, const Entry& entry);
    void eraseBlock(size_t block) noexcept;
    void joinIfSparse(size_t block) noexcept;
    bool joinWithNext(size_t block) noexcept;

    // No block is empty.  m_separators[b] is above every key of block b - 1
    // and not above any key of block b: the first key of block b when the
    // block was made, and still a separator after any insertion or removal
    // at its front, so that only splits and joins change the index.  The
    // first block needs none; m_separators[0] is kept only to line the two
    // vectors up, and never read.
    std::vector<RegistryKey> m_separators;
    std::vector<Block> m_blocks;
    size_t m_size;
    size_t m_blockCapacity;
};

#endif  // VKSUTILS_REGISTRAR_REGISTRY_H
