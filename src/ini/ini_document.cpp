// The document handle: creating and disposing it, its flags, sorting, and the
// lookups of sections and entries that every operation shares.

#include "ini/ini_document.h"

#include <string.h>

#include "ini/ini_alloc.h"
#include "ini/ini_compare.h"

namespace {

constexpr uint32_t k_ScratchMinimum = 256;
constexpr int32_t k_DefaultLineWidth = 80;

}  // namespace

IniHandle* IniNew(int32_t sorted) {
    IniHandle* handle = static_cast<IniHandle*>(iniMalloc(sizeof(IniHandle)));
    if (handle == nullptr) return nullptr;
    memset(handle, 0, sizeof *handle);
    if (ListMemBlockInit(&handle->sections, sizeof(IniSection*), 0) < 0) {
        iniFree(handle);
        return nullptr;
    }
    if (MemBlockInit(&handle->scratch, k_ScratchMinimum) < 0) {
        ListMemBlockFree(&handle->sections);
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
    handle->firstErrorLine = -1;
    handle->allowEmptyValues = 0;
    handle->path[0] = '\0';
    handle->modificationTime = 0;
    handle->mayHoldNumberedKeys = 0;
    iniArenaInit(&handle->arena);
    return handle;
}

void IniDispose(IniHandle* handle) {
    if (handle == nullptr) return;
    const uint32_t count = iniSectionCount(handle);
    for (uint32_t index = 0; index < count; ++index) iniFreeSection(iniSectionAt(handle, index));
    ListMemBlockFree(&handle->sections);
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

void iniFreeEntryText(IniEntry* entry) {
    if (entry->ownsText) iniFree(entry->key);
    entry->ownsText = 0;
}

void iniFreeSection(IniSection* section) {
    const uint32_t count = iniEntryCount(section);
    IniEntry* entries = listArray<IniEntry>(&section->entries);
    for (uint32_t index = 0; index < count; ++index) iniFreeEntryText(&entries[index]);
    ListMemBlockFree(&section->entries);
    if (section->ownsMemory) iniFree(section);
}

IniSection* iniNewOwnedSection(const IniHandle* handle, const char* name, size_t length) {
    if (length > SIZE_MAX - sizeof(IniSection) - 1) return nullptr;
    IniSection* section = static_cast<IniSection*>(iniMalloc(sizeof(IniSection) + length + 1));
    if (section == nullptr) return nullptr;
    if (ListMemBlockInit(&section->entries, sizeof(IniEntry), 0) < 0) {
        iniFree(section);
        return nullptr;
    }
    section->name = reinterpret_cast<char*>(section + 1);
    if (length != 0) memcpy(section->name, name, length);
    section->name[length] = '\0';
    section->line = 0;
    section->sorted = handle->sorted;
    section->ownsMemory = 1;
    return section;
}

int32_t iniFindSectionIndex(const IniHandle* handle, const char* name) {
    if (name == nullptr) return -1;
    const bool exact = handle->caseSensitive != 0;
    auto compare = [name, exact](const uint8_t* slot) {
        return iniCompareNames(name, (*reinterpret_cast<IniSection* const*>(slot))->name, exact);
    };
    if (handle->sorted) return listBinarySearch(&handle->sections, compare).found;
    return listLinearFind(&handle->sections, 0, compare);
}

IniSection* iniFindSection(const IniHandle* handle, const char* name) {
    const int32_t index = iniFindSectionIndex(handle, name);
    return index < 0 ? nullptr : iniSectionAt(handle, static_cast<uint32_t>(index));
}

int32_t iniFindEntryIndex(const IniHandle* handle, const IniSection* section, const char* key) {
    if (key == nullptr) return -1;
    const bool exact = handle->caseSensitive != 0;
    auto compare = [key, exact](const uint8_t* slot) {
        return iniCompareNames(key, reinterpret_cast<const IniEntry*>(slot)->key, exact);
    };
    if (section->sorted) return listBinarySearch(&section->entries, compare).found;
    return listLinearFind(&section->entries, 0, compare);
}

uint32_t iniSortedSectionSlot(const IniHandle* handle, const char* name) {
    const bool exact = handle->caseSensitive != 0;
    const ListSearchResult result = listBinarySearch(&handle->sections, [name, exact](const uint8_t* slot) {
        return iniCompareNames(name, (*reinterpret_cast<IniSection* const*>(slot))->name, exact);
    });
    const uint32_t index = result.found >= 0 ? static_cast<uint32_t>(result.found) : result.insertion;
    const uint32_t count = iniSectionCount(handle);
    return index > count ? count : index;
}

uint32_t iniSortedEntrySlot(const IniHandle* handle, const IniSection* section, const char* key) {
    const bool exact = handle->caseSensitive != 0;
    const ListSearchResult result = listBinarySearch(&section->entries, [key, exact](const uint8_t* slot) {
        return iniCompareNames(key, reinterpret_cast<const IniEntry*>(slot)->key, exact);
    });
    const uint32_t index = result.found >= 0 ? static_cast<uint32_t>(result.found) : result.insertion;
    const uint32_t count = iniEntryCount(section);
    return index > count ? count : index;
}

void iniSortSectionEntries(const IniHandle* handle, IniSection* section) {
    IniEntry* entries = listArray<IniEntry>(&section->entries);
    const uint32_t count = iniEntryCount(section);
    if (handle->caseSensitive) {
        listMergeSort(entries, count, [](const IniEntry& a, const IniEntry& b) {
            return strcmp(a.key, b.key);
        });
    } else {
        listMergeSort(entries, count, [](const IniEntry& a, const IniEntry& b) {
            return iniCompareNoCase(a.key, b.key);
        });
    }
    section->sorted = 1;
}

void iniSortSectionList(IniHandle* handle) {
    IniSection** sections = listArray<IniSection*>(&handle->sections);
    const uint32_t count = iniSectionCount(handle);
    if (handle->caseSensitive) {
        listMergeSort(sections, count, [](const IniSection* a, const IniSection* b) {
            return strcmp(a->name, b->name);
        });
    } else {
        listMergeSort(sections, count, [](const IniSection* a, const IniSection* b) {
            return iniCompareNoCase(a->name, b->name);
        });
    }
    handle->sorted = 1;
}

void IniSortAll(IniHandle* handle) {
    if (handle == nullptr) return;
    const uint32_t count = iniSectionCount(handle);
    for (uint32_t index = 0; index < count; ++index) {
        iniSortSectionEntries(handle, iniSectionAt(handle, index));
    }
    iniSortSectionList(handle);
}

void IniSortSections(IniHandle* handle) {
    if (handle == nullptr) return;
    iniSortSectionList(handle);
}

int32_t IniSortEntries(IniHandle* handle, const char* section) {
    if (handle == nullptr) return IniErrInvalid;
    IniSection* found = iniFindSection(handle, section);
    if (found == nullptr) return 0;
    iniSortSectionEntries(handle, found);
    return 1;
}

bool iniKeyMayBeNumbered(const char* key, size_t length) {
    // " Line" followed by at least one digit cannot start in the last five bytes.
    const char* p = key;
    const char* end = key + length;
    while (end - p > 5) {
        const char* space = static_cast<const char*>(memchr(p, ' ', static_cast<size_t>(end - p) - 5));
        if (space == nullptr) return false;
        if (memcmp(space + 1, "Line", 4) == 0) return true;
        p = space + 1;
    }
    return false;
}
