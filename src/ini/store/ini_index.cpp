// Building and dropping hash indexes, and the hash of names.

#include "ini/store/ini_index.h"

#include "ini/store/ini_alloc.h"

namespace {

// Lists shorter than this are searched: an index would not pay.
constexpr uint32_t k_MinIndexed = 16;
// Lookups a list serves before it gets an index: a few, plus one for every
// eight elements, so that building it costs about what those searches did.
constexpr uint32_t k_Warmup = 8;


}  // namespace

void iniIndexDrop(IniIndex* index) {
    iniFree(index->slots);
    index->slots = nullptr;
    index->mask = 0;
    index->lookups = 0;
}

uint32_t iniHashName(const char* text, bool exact) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    if (exact) return iniHashBytes(p, strlen(text), true);
    while (iniIsSpace(*p)) ++p;
    size_t length = strlen(reinterpret_cast<const char*>(p));
    while (length > 0 && iniIsSpace(p[length - 1])) --length;
    return iniHashBytes(p, length, false);
}

bool iniIndexWanted(IniIndex* index, uint32_t count) {
    if (count < k_MinIndexed) return false;
    if (index->lookups < UINT32_MAX) ++index->lookups;
    return index->lookups >= count / 8 + k_Warmup;
}

bool iniIndexAllocate(IniIndex* index, uint32_t count, uint32_t codeLimit, bool exact) {
    iniIndexDrop(index);
    if (count > (UINT32_C(1) << 29) || codeLimit >= UINT32_MAX) return false;
    uint32_t size = 32;
    while (size < 2 * count) size *= 2;
    const bool wide = codeLimit >= UINT16_MAX;
    const size_t bytes = static_cast<size_t>(size) * (wide ? sizeof(uint32_t) : sizeof(uint16_t));
    void* slots = iniMalloc(bytes);
    if (slots == nullptr) return false;
    memset(slots, 0, bytes);
    index->slots = slots;
    index->mask = size - 1;
    index->wide = wide ? 1 : 0;
    index->exact = exact ? 1 : 0;
    return true;
}

namespace {

template <typename Slot>
void enter(IniIndex* index, uint32_t hash, uint32_t code) {
    Slot* slots = static_cast<Slot*>(index->slots);
    uint32_t slot = hash & index->mask;
    while (slots[slot] != 0) slot = (slot + 1) & index->mask;
    slots[slot] = static_cast<Slot>(code + 1);
}

}  // namespace

bool iniIndexAdd(IniIndex* index, uint32_t count, uint32_t code, const char* name) {
    // At most half the slots taken, as after a build.
    if (count > (index->mask + 1) / 2 || code >= UINT32_MAX - 1) return false;
    if (!index->wide && code + 1 >= UINT16_MAX) return false;
    const uint32_t hash = iniHashName(name, index->exact != 0);
    if (index->wide) {
        enter<uint32_t>(index, hash, code);
    } else {
        enter<uint16_t>(index, hash, code);
    }
    if (!iniIsPlain(name, strlen(name))) index->allPlain = 0;
    return true;
}
