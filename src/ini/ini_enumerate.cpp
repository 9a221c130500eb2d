// Lookups, enumeration, line numbers and removal.  Names and values handed
// out point into the document's own texts, which never move, so they stay
// valid until their section or entry is removed or replaced.

#include "ini/ini_document.h"

// Every call here first resolves its names or 1-based position through the lookups of
// ini_document.h, then reads or unlinks the element found. A null handle gives IniErrInvalid, or
// -1 from the line getters, while a missing section or entry gives 0, or -1 from those getters.
// The removals also keep the handle consistent: they drop the list's index and clear the current
// section when that one goes.
int32_t IniSectionExists(IniHandle* handle, const char* section) {
    if (handle == nullptr) return IniErrInvalid;
    return iniFindSection(handle, section) ? 1 : 0;
}

int32_t IniEntryExists(IniHandle* handle, const char* section, const char* key) {
    if (handle == nullptr) return IniErrInvalid;
    const IniSection* found = iniFindSection(handle, section);
    if (found == nullptr) return 0;
    const int32_t index = iniFindEntryIndex(handle, found, key);
    if (index < 0) return 0;
    // Recorded only on a hit, so after a miss IniGetLastEntryLine still reports the earlier entry.
    handle->lastEntryLine = iniEntryAt(found, static_cast<uint32_t>(index))->line;
    return 1;
}

int32_t IniGetNumSections(const IniHandle* handle) {
    if (handle == nullptr) return IniErrInvalid;
    return static_cast<int32_t>(iniSectionCount(handle));
}

int32_t IniGetSectionName(const IniHandle* handle, int32_t position, const char** name) {
    if (handle == nullptr || name == nullptr) return IniErrInvalid;
    *name = nullptr;
    // The test for less than 1 must come first: a position of -1 cast to unsigned would be huge.
    // With three sections, 1 to 3 pass and become indexes 0 to 2.
    if (position < 1 || static_cast<uint32_t>(position) > iniSectionCount(handle)) return 0;
    *name = iniSectionAt(handle, static_cast<uint32_t>(position) - 1)->name;
    return 1;
}

// A missing section and an empty one both give 0; IniSectionExists tells them apart.
int32_t IniGetNumEntries(const IniHandle* handle, const char* section) {
    if (handle == nullptr) return IniErrInvalid;
    const IniSection* found = iniFindSection(handle, section);
    return found ? static_cast<int32_t>(iniEntryCount(found)) : 0;
}

namespace {

const IniEntry* entryAtPosition(const IniHandle* handle, const char* section, int32_t position) {
    const IniSection* found = iniFindSection(handle, section);
    if (found == nullptr) return nullptr;
    if (position < 1 || static_cast<uint32_t>(position) > iniEntryCount(found)) return nullptr;
    return iniEntryAt(found, static_cast<uint32_t>(position) - 1);
}

}  // namespace

int32_t IniGetEntryName(const IniHandle* handle, const char* section, int32_t position,
                        const char** key) {
    if (handle == nullptr || key == nullptr) return IniErrInvalid;
    const IniEntry* entry = entryAtPosition(handle, section, position);
    *key = entry ? entry->key : nullptr;
    return entry ? 1 : 0;
}

int32_t IniGetEntryValue(const IniHandle* handle, const char* section, int32_t position,
                         const char** value) {
    if (handle == nullptr || value == nullptr) return IniErrInvalid;
    const IniEntry* entry = entryAtPosition(handle, section, position);
    *value = entry ? entry->value : nullptr;
    return entry ? 1 : 0;
}

// 0 is a real answer here, for a section made by a set; -1 means there is none.
int32_t IniGetSectionLine(const IniHandle* handle, const char* section) {
    if (handle == nullptr) return -1;
    const IniSection* found = iniFindSection(handle, section);
    return found ? found->line : -1;
}

// Unlike IniEntryExists, this leaves the handle's last entry line alone.
int32_t IniGetEntryLine(const IniHandle* handle, const char* section, const char* key) {
    if (handle == nullptr) return -1;
    const IniSection* found = iniFindSection(handle, section);
    if (found == nullptr) return -1;
    const int32_t index = iniFindEntryIndex(handle, found, key);
    return index < 0 ? -1 : iniEntryAt(found, static_cast<uint32_t>(index))->line;
}

int32_t IniGetLastEntryLine(const IniHandle* handle) { return handle ? handle->lastEntryLine : -1; }

// One section goes per call. When an unsorted document holds a name twice, the first goes and the
// next lookup finds the second.
int32_t IniRemoveSection(IniHandle* handle, const char* section) {
    if (handle == nullptr) return IniErrInvalid;
    const int32_t index = iniFindSectionIndex(handle, section);
    if (index < 0) return 0;
    IniSection* found = iniSectionAt(handle, static_cast<uint32_t>(index));
    // Must happen before the free below, or the handle would keep a dangling pointer.
    if (handle->currentSection == found) handle->currentSection = nullptr;
    // The list counts from 1, the lookup from 0. Only the pointer leaves the list, so the record
    // is still there to free.
    ListMemBlockRemove(&handle->sections, index + 1, 1, nullptr);
    iniTouchSections(handle);
    iniFreeSection(found);
    return 1;
}

int32_t IniRemoveEntry(IniHandle* handle, const char* section, const char* key) {
    if (handle == nullptr) return IniErrInvalid;
    IniSection* found = iniFindSection(handle, section);
    if (found == nullptr) return 0;
    const int32_t index = iniFindEntryIndex(handle, found, key);
    if (index < 0) return 0;
    // The texts go first, because the record holding their pointers lives in the list and is lost
    // with the removal.
    iniFreeEntryText(iniEntryAt(found, static_cast<uint32_t>(index)));
    ListMemBlockRemove(&found->entries, index + 1, 1, nullptr);
    iniTouchEntries(found);
    return 1;
}
