// Joining numbered runs: the writer splits a long value over entries keyed
// "key Line0001", "key Line0002" and so on; reading joins them again into one
// entry keyed "key".

#include <string.h>

#include "ini/ini_arena.h"
#include "ini/ini_reader.h"

namespace {

// The longest base name a run may have.  A longer one is not taken for a run:
// its entries stay as they were read rather than being cut.
constexpr size_t k_MaxBaseName = 255;

}  // namespace

// The text after the first " Line" must be one or more digits up to the end,
// worth at most 2147483647.
int64_t iniKeyNumber(const char* key, size_t* baseLength) {
    const char* at = strstr(key, " Line");
    if (at == nullptr) return -1;
    const char* digit = at + 5;
    if (*digit < '0' || *digit > '9') return -1;
    int64_t number = 0;
    for (; *digit >= '0' && *digit <= '9'; ++digit) {
        number = number * 10 + (*digit - '0');
        if (number > INT32_MAX) return -1;
    }
    if (*digit != '\0') return -1;
    const size_t base = static_cast<size_t>(at - key);
    if (base > k_MaxBaseName) return -1;
    *baseLength = base;
    return number;
}

namespace {

int32_t joinSection(IniHandle* handle, IniSection* section) {
    uint32_t index = 0;
    while (index < iniEntryCount(section)) {
        IniEntry* first = iniEntryAt(section, index);
        size_t baseLength = 0;
        if (iniKeyNumber(first->key, &baseLength) != 1) {
            ++index;
            continue;
        }
        const uint32_t count = iniEntryCount(section);
        uint32_t behind = index + 1;
        size_t total = strlen(first->value);
        while (behind < count) {
            size_t ignored = 0;
            const IniEntry* next = iniEntryAt(section, behind);
            const int64_t number = iniKeyNumber(next->key, &ignored);
            if (number < 0 || number == 1) break;
            total += strlen(next->value);
            ++behind;
        }
        if (behind > index + 1) {
            char* value = static_cast<char*>(iniArenaAlloc(&handle->arena, total + 1));
            if (value == nullptr) return IniErrNoMemory;
            char* out = value;
            for (uint32_t k = index; k < behind; ++k) {
                const IniEntry* piece = iniEntryAt(section, k);
                const size_t length = strlen(piece->value);
                memcpy(out, piece->value, length);
                out += length;
            }
            *out = '\0';
            // The first entry's own text block (if it has one) stays with its key.
            first->value = value;
            for (uint32_t k = index + 1; k < behind; ++k) iniFreeEntryText(iniEntryAt(section, k));
            ListMemBlockRemove(&section->entries, static_cast<int32_t>(index) + 2, behind - index - 1,
                               nullptr);
            first = iniEntryAt(section, index);
        }
        first->key[baseLength] = '\0';
        iniNameEntry(first, baseLength);
        iniTouchEntries(section);
        ++index;
    }
    return 0;
}

}  // namespace

int32_t IniJoinLineRuns(IniHandle* handle) {
    const uint32_t count = iniSectionCount(handle);
    for (uint32_t index = 0; index < count; ++index) {
        const int32_t result = joinSection(handle, iniSectionAt(handle, index));
        if (result < 0) return result;
    }
    return 0;
}
