// Joining numbered runs: the writer splits a long value over entries keyed
// "key Line0001", "key Line0002" and so on; reading joins them again into one
// entry keyed "key".

#include "ini/document/ini_join_runs.h"

#include <string.h>

#include "ini/store/ini_arena.h"
#include "ini/document/ini_document.h"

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

// The length of the run of numbered entries that starts at index: the entry
// numbered 1 there and each following numbered entry whose number is not 1.
// 0 when no run starts there.
uint32_t runLength(const IniEntry* entries, uint32_t count, uint32_t index, size_t* baseLength) {
    if (iniKeyNumber(entries[index].key, baseLength) != 1) return 0;
    uint32_t behind = index + 1;
    while (behind < count) {
        size_t ignored = 0;
        const int64_t number = iniKeyNumber(entries[behind].key, &ignored);
        if (number < 0 || number == 1) break;
        ++behind;
    }
    return behind - index;
}

bool holdsRun(const IniSection* section) {
    bool found = false;
    iniListForEach(&section->entries, [&](uint8_t* slot, uint32_t) {
        size_t ignored = 0;
        if (!found && iniKeyNumber(reinterpret_cast<IniEntry*>(slot)->key, &ignored) == 1)
            found = true;
    });
    return found;
}

// Joins in one pass: each run becomes its first entry, and the entries
// behind move up over the pieces that went.  When memory runs out the run
// at hand and all behind it stay as they were.
int32_t joinSection(IniHandle* handle, IniSection* section) {
    if (section->entries.blocks != nullptr) {
        if (!holdsRun(section)) return 0;
        if (iniListFlatten(&section->entries) < 0) return IniErrNoMemory;
    }
    IniEntry* entries = listArray<IniEntry>(&section->entries);
    const uint32_t count = iniEntryCount(section);
    int32_t result = 0;
    uint32_t kept = 0;
    uint32_t index = 0;
    bool changed = false;
    while (index < count) {
        size_t baseLength = 0;
        const uint32_t length = result < 0 ? 0 : runLength(entries, count, index, &baseLength);
        if (length == 0) {
            if (kept != index) entries[kept] = entries[index];
            ++kept;
            ++index;
            continue;
        }
        IniEntry first = entries[index];
        if (length > 1) {
            size_t total = 0;
            for (uint32_t k = index; k < index + length; ++k)
                total += iniEntryValueLength(entries[k]);
            char* value = static_cast<char*>(iniArenaAlloc(&handle->arena, total + 1));
            if (value == nullptr) {
                result = IniErrNoMemory;
                continue;  // copied as it is, with everything behind
            }
            char* out = value;
            for (uint32_t k = index; k < index + length; ++k) {
                const size_t pieceLength = iniEntryValueLength(entries[k]);
                memcpy(out, entries[k].value, pieceLength);
                out += pieceLength;
            }
            *out = '\0';
            // The first entry's own text block (if it has one) stays with its key.
            iniSetEntryValue(&first, value, total);
            for (uint32_t k = index + 1; k < index + length; ++k) iniFreeEntryText(&entries[k]);
        }
        first.key[baseLength] = '\0';
        iniNameEntry(&first, baseLength);
        entries[kept++] = first;
        index += length;
        changed = true;
    }
    listHeader(&section->entries)->count = kept;
    if (changed) iniTouchEntries(section);
    return result;
}

}  // namespace

int32_t IniJoinLineRuns(IniHandle* handle) {
    int32_t result = 0;
    iniListForEach(&handle->sections, [&](uint8_t* slot, uint32_t) {
        if (result == 0) result = joinSection(handle, *reinterpret_cast<IniSection**>(slot));
    });
    return result;
}
