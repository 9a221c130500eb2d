// The document handle: creating and disposing it, its flags, and the
// records of its sections and entries.  The lookups that every operation
// shares are in ini_lookup.cpp, the sorts in ini_sort.cpp.

#include "ini/document/ini_document.h"

#include <string.h>

#include "ini/store/ini_alloc.h"

namespace {

constexpr uint32_t k_ScratchMinimum = 256;
constexpr int32_t k_DefaultLineWidth = 80;

}  // namespace

// Each failing step releases what the earlier ones acquired, so the caller gets either a complete
// handle or null with nothing left allocated.
IniHandle* IniNew(int32_t sorted) {
    IniHandle* handle = static_cast<IniHandle*>(iniMalloc(sizeof(IniHandle)));
    if (handle == nullptr) return nullptr;
    memset(handle, 0, sizeof *handle);
    if (iniListInit(&handle->sections, sizeof(IniSection*)) < 0) {
        iniFree(handle);
        return nullptr;
    }
    if (MemBlockInit(&handle->scratch, k_ScratchMinimum) < 0) {
        iniListFree(&handle->sections);
        iniFree(handle);
        return nullptr;
    }
    handle->currentSection = nullptr;
    handle->sorted = sorted ? 1 : 0;
    handle->uniqueEntries = 1;
    handle->caseSensitive = 0;
    handle->lastEntryLine = -1;
    handle->lineWidth = k_DefaultLineWidth;
    handle->lineBreakCharacter = '\0';
    handle->writeByteOrderMark = 0;
    handle->useTemporaryFile = 1;
    handle->longKeysWhole = 0;
    handle->firstErrorLine = -1;
    handle->allowEmptyValues = 0;
    handle->path[0] = '\0';
    handle->modificationTime = 0;
    handle->mayHoldNumberedKeys = 0;
    iniArenaInit(&handle->arena);
    handle->caseEpoch = 0;
    // Equal to caseEpoch from the start, so the still empty section list counts as sorted in the
    // current case mode.
    handle->sectionsSortedEpoch = 0;
    iniIndexInit(&handle->sectionIndex);
    return handle;
}

// The sections go before the arena because a section record may itself lie in the arena, and
// iniFreeSection reads it to find the heap blocks of its entries.
void IniDispose(IniHandle* handle) {
    if (handle == nullptr) return;
    iniListForEach(&handle->sections, [](uint8_t* slot, uint32_t) {
        iniFreeSection(*reinterpret_cast<IniSection**>(slot));
    });
    iniListFree(&handle->sections);
    iniIndexDrop(&handle->sectionIndex);
    MemBlockFree(&handle->scratch);
    iniArenaFree(&handle->arena);
    iniFree(handle);
}

int32_t IniSetUniqueEntries(IniHandle* handle, int32_t unique) {
    if (handle == nullptr) return IniErrInvalid;
    const int32_t previous = handle->uniqueEntries;
    handle->uniqueEntries = unique;
    return previous;
}

int32_t IniSetCaseSensitive(IniHandle* handle, int32_t caseSensitive) {
    if (handle == nullptr) return IniErrInvalid;
    const int32_t previous = handle->caseSensitive;
    handle->caseSensitive = caseSensitive;
    // Only a change between zero and nonzero counts: going from 0 to 1 advances the epoch and so
    // marks lists sorted earlier as out of date, while going from 1 to 2 leaves it alone.
    if ((previous != 0) != (caseSensitive != 0)) ++handle->caseEpoch;
    return previous;
}

int32_t IniSetAllowEmptyValues(IniHandle* handle, int32_t allow) {
    if (handle == nullptr) return IniErrInvalid;
    handle->allowEmptyValues = allow;
    return 1;
}

int32_t IniGetFirstErrorLine(const IniHandle* handle) {
    return handle ? handle->firstErrorLine : -1;
}

// Freeing the key also frees a value stored in the same block; a value set by a join is not freed
// here. Clearing the flag makes a second call harmless.
void iniFreeEntryText(IniEntry* entry) {
    if (entry->ownsText) iniFree(entry->key);
    entry->ownsText = 0;
}

void iniFreeSection(IniSection* section) {
    iniListForEach(&section->entries, [](uint8_t* slot, uint32_t) {
        iniFreeEntryText(reinterpret_cast<IniEntry*>(slot));
    });
    iniListFree(&section->entries);
    iniIndexDrop(&section->index);
    // A record in the arena is left alone, since its memory goes when the arena is freed.
    if (section->ownsMemory) iniFree(section);
}

IniSection* iniNewOwnedSection(const IniHandle* handle, const char* name, size_t length) {
    // Keeps the size computed below from wrapping round to a block too small for the name.
    if (length > SIZE_MAX - sizeof(IniSection) - 1) return nullptr;
    IniSection* section = static_cast<IniSection*>(iniMalloc(sizeof(IniSection) + length + 1));
    if (section == nullptr) return nullptr;
    if (iniListInit(&section->entries, sizeof(IniEntry)) < 0) {
        iniFree(section);
        return nullptr;
    }
    // The name sits directly behind the record in the same block, so one iniFree releases both.
    section->name = reinterpret_cast<char*>(section + 1);
    if (length != 0) memcpy(section->name, name, length);
    section->name[length] = '\0';
    // Must follow the copy, as it computes the prefixes and the plain flag from the stored name.
    iniNameSection(section, length);
    section->line = 0;
    section->sorted = handle->sorted;
    section->ownsMemory = 1;
    section->sortedEpoch = handle->caseEpoch;
    iniIndexInit(&section->index);
    return section;
}

// Answers only "maybe": the byte after " Line" is not checked to be a digit, so "A Lines" also
// gives true.
bool iniKeyMayBeNumbered(const char* key, size_t length) {
    // " Line" followed by at least one digit cannot start in the last five bytes.
    const char* p = key;
    const char* end = key + length;
    // A match needs the space, "Line" and one more byte, six in all. "Key Line2" has nine bytes,
    // so the first four are searched and the space at 3 is found; "Key Line" has eight, only three
    // are searched, and the answer is false.
    while (end - p > 5) {
        const char* space =
            static_cast<const char*>(memchr(p, ' ', static_cast<size_t>(end - p) - 5));
        if (space == nullptr) return false;
        if (memcmp(space + 1, "Line", 4) == 0) return true;
        p = space + 1;
    }
    return false;
}
