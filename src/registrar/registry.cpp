// CvksRegistry: sorted blocks of entries under an index of separating keys.

#include "registrar/registry.h"

#include <algorithm>
#include <utility>

namespace {

// A position is a block number above the offset within the block.  On a
// 32-bit target a registry of more than 65,535 blocks wraps the number: the
// position then names another entry, which find's comparison of keys turns
// away, and the walk searches.
constexpr unsigned k_OffsetBits = 16;
constexpr size_t k_OffsetMask = (size_t{1} << k_OffsetBits) - 1;
constexpr size_t k_LargestCapacity = k_OffsetMask;
constexpr size_t k_SmallestCapacity = 4;

// Makes room for one more element without touching the elements, growing
// the vector geometrically; raises std::bad_alloc with the vector as it was.
template <typename Vector>
void roomForOneMore(Vector& vector) {
    if (vector.size() == vector.capacity()) vector.reserve(vector.size() * 2 + 1);
}

}  // namespace

CvksRegistry::CvksRegistry(size_t blockCapacity) noexcept
    : m_size(0),
      m_blockCapacity(std::min(std::max(blockCapacity, k_SmallestCapacity), k_LargestCapacity)) {}

CvksRegistry::~CvksRegistry() { clear(); }

void CvksRegistry::clear() noexcept {
    for (const Block& block : m_blocks) {
        for (const Entry& entry : block) delete entry.component;
    }
    m_blocks.clear();
    m_separators.clear();
    m_size = 0;
}

// Both searches halve without a branch on the comparison: the step taken
// depends on it only through a conditional move.  Inline, since it is the
// body of every lookup and is called only from this file.
inline CvksRegistry::Place CvksRegistry::lowerBound(const RegistryKey& key) const noexcept {
    // The last block whose separator is not above the key, or the first
    // block.  m_separators[0] is never compared: a key below every entry
    // belongs at the front of the first block.
    const RegistryKey* separators = m_separators.data();
    const RegistryKey* candidate = separators;
    size_t count = m_separators.size();
    while (count > 1) {
        const size_t half = count / 2;
        candidate = key < candidate[half] ? candidate : candidate + half;
        count -= half;
    }
    const size_t block = static_cast<size_t>(candidate - separators);

    // The first entry of that block whose key is not below the key.
    const Entry* entries = m_blocks[block].data();
    const Entry* base = entries;
    count = m_blocks[block].size();
    while (count > 1) {
        const size_t half = count / 2;
        base = base[half].key < key ? base + half : base;
        count -= half;
    }
    return Place{block, static_cast<size_t>(base - entries) + (base->key < key)};
}

size_t CvksRegistry::positionOf(Place place) const noexcept {
    if (place.offset == m_blocks[place.block].size()) {
        ++place.block;
        place.offset = 0;
    }
    return (place.block << k_OffsetBits) | place.offset;
}

CvksComponent* CvksRegistry::find(const GUID& identifier, size_t* position) noexcept {
    const RegistryKey key = registryKeyOf(identifier);
    // The walk's usual case: the entry is where the position says, and the
    // next one is the next in its block.
    if (position != nullptr && (*position >> k_OffsetBits) < m_blocks.size()) {
        const size_t hinted = *position >> k_OffsetBits;
        const size_t offset = *position & k_OffsetMask;
        const Block& block = m_blocks[hinted];
        if (offset < block.size() && block[offset].key == key) {
            *position = offset + 1 < block.size() ? *position + 1 : (hinted + 1) << k_OffsetBits;
            return block[offset].component;
        }
    }
    if (m_blocks.empty()) {
        if (position != nullptr) *position = 0;
        return nullptr;
    }
    Place place = lowerBound(key);
    const Block& block = m_blocks[place.block];
    const bool found = place.offset < block.size() && block[place.offset].key == key;
    CvksComponent* const component = found ? block[place.offset].component : nullptr;
    if (position != nullptr) {
        place.offset += found;
        *position = positionOf(place);
    }
    return component;
}

void CvksRegistry::insert(std::unique_ptr<CvksComponent>& component) {
    const Entry entry{registryKeyOf(component->identifier), component.get()};
    if (m_blocks.empty()) {
        insertFirst(entry);
    } else {
        const Place place = lowerBound(entry.key);
        Block& block = m_blocks[place.block];
        if (place.offset < block.size() && block[place.offset].key == entry.key) {
            CvksComponent* const replaced = block[place.offset].component;
            block[place.offset].component = component.release();
            component.reset(replaced);
            return;
        }
        if (block.size() < m_blockCapacity) {
            // Only the first block, while it is the only one, grows its
            // storage here (every later block is made at full capacity); a
            // vector that cannot grow raises and stays as it was.
            block.insert(block.begin() + static_cast<ptrdiff_t>(place.offset), entry);
        } else {
            insertSplitting(place, entry);
        }
    }
    // The registry owns the component from here on.
    (void)component.release();
    ++m_size;
}

void CvksRegistry::insertFirst(const Entry& entry) {
    roomForOneMore(m_separators);
    roomForOneMore(m_blocks);
    Block first;
    first.push_back(entry);
    m_separators.push_back(entry.key);
    m_blocks.push_back(std::move(first));
}

// The block at place is full.  Every allocation comes first (room in the
// index for one more block, and the new block at full capacity); after
// them nothing can fail, so a refusal leaves the registry as it was.
void CvksRegistry::insertSplitting(Place place, const Entry& entry) {
    roomForOneMore(m_separators);
    roomForOneMore(m_blocks);
    Block fresh;
    fresh.reserve(m_blockCapacity);

    Block& full = m_blocks[place.block];
    const bool beyondTheLast = place.block + 1 == m_blocks.size() && place.offset == full.size();
    if (beyondTheLast) {
        fresh.push_back(entry);
    } else {
        const ptrdiff_t half = static_cast<ptrdiff_t>(full.size() / 2);
        fresh.assign(full.begin() + half, full.end());
        full.erase(full.begin() + half, full.end());
        const ptrdiff_t offset = static_cast<ptrdiff_t>(place.offset);
        if (offset <= half) {
            full.insert(full.begin() + offset, entry);
        } else {
            fresh.insert(fresh.begin() + (offset - half), entry);
        }
    }
    const ptrdiff_t next = static_cast<ptrdiff_t>(place.block + 1);
    m_separators.insert(m_separators.begin() + next, fresh.front().key);
    m_blocks.insert(m_blocks.begin() + next, std::move(fresh));
}

std::unique_ptr<CvksComponent> CvksRegistry::remove(const GUID& identifier) noexcept {
    if (m_blocks.empty()) return nullptr;
    const RegistryKey key = registryKeyOf(identifier);
    const Place place = lowerBound(key);
    Block& block = m_blocks[place.block];
    if (place.offset == block.size() || !(block[place.offset].key == key)) return nullptr;
    std::unique_ptr<CvksComponent> removed(block[place.offset].component);
    block.erase(block.begin() + static_cast<ptrdiff_t>(place.offset));
    --m_size;
    if (block.empty()) {
        eraseBlock(place.block);
    } else {
        joinIfSparse(place.block);
    }
    return removed;
}

void CvksRegistry::eraseBlock(size_t block) noexcept {
    m_separators.erase(m_separators.begin() + static_cast<ptrdiff_t>(block));
    m_blocks.erase(m_blocks.begin() + static_cast<ptrdiff_t>(block));
}

// A block drained to a quarter joins the block before it, or takes in the
// one after it, when the two fit in one block's capacity and in the storage
// the receiving block already has: joining never allocates.  A block made
// by a split holds a half, so it takes a quarter of a block of removals
// before it joins again, and the blocks stay few for the entries they hold.
void CvksRegistry::joinIfSparse(size_t block) noexcept {
    if (m_blocks[block].size() > m_blockCapacity / 4) return;
    if (block > 0 && joinWithNext(block - 1)) return;
    if (block + 1 < m_blocks.size()) joinWithNext(block);
}

bool CvksRegistry::joinWithNext(size_t block) noexcept {
    Block& into = m_blocks[block];
    const Block& from = m_blocks[block + 1];
    const size_t joined = into.size() + from.size();
    if (joined > m_blockCapacity || joined > into.capacity()) return false;
    into.insert(into.end(), from.begin(), from.end());
    eraseBlock(block + 1);
    return true;
}
