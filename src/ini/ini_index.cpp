// Building and dropping hash indexes, and the hash of names.

#include "ini/ini_index.h"

#include "ini/ini_alloc.h"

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

bool iniIndexAllocate(IniIndex* index, uint32_t count, bool exact) {
    iniIndexDrop(index);
    if (count > (UINT32_C(1) << 29)) return false;
    uint32_t size = 32;
    while (size < 2 * count) size *= 2;
    const bool wide = count >= UINT16_MAX;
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
