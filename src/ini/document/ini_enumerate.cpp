// Lookups, enumeration, line numbers and removal.  Names and values handed
// out point into the document's own texts, which never move, so they stay
// valid until their section or entry is removed or replaced.

#include "ini/document/ini_enumerate.h"

#include "ini/document/ini_document.h"
#include "ini/document/ini_lookup.h"

int32_t IniSectionExists(IniHandle* handle, const char* section) {
    if (handle == nullptr) return IniErrInvalid;
    return iniFindSection(handle, section) ? 1 : 0;
}

int32_t IniEntryExists(IniHandle* handle, const char* section, const char* key) {
    if (handle == nullptr) return IniErrInvalid;
    const IniSection* found = iniFindSection(handle, section);
    if (found == nullptr) return 0;
    const IniEntry* entry = iniFindEntry(handle, found, key);
    if (entry == nullptr) return 0;
    handle->lastEntryLine = entry->line;
    return 1;
}

int32_t IniGetNumSections(const IniHandle* handle) {
    if (handle == nullptr) return IniErrInvalid;
    return static_cast<int32_t>(iniSectionCount(handle));
}

int32_t IniGetSectionName(const IniHandle* handle, int32_t position, const char** name) {
    if (handle == nullptr || name == nullptr) return IniErrInvalid;
    *name = nullptr;
    if (position < 1 || static_cast<uint32_t>(position) > iniSectionCount(handle)) return 0;
    *name = iniSectionAt(handle, static_cast<uint32_t>(position) - 1)->name;
    return 1;
}

int32_t IniGetNumEntries(const IniHandle* handle, const char* section) {
    if (handle == nullptr) return IniErrInvalid;
    const IniSection* found = iniFindSection(handle, section);
    return found ? static_cast<int32_t>(iniEntryCount(found)) : 0;
}

const IniEntry* iniEntryAtPosition(const IniSection* section, int32_t position) {
    if (section == nullptr) return nullptr;
    if (position < 1 || static_cast<uint32_t>(position) > iniEntryCount(section)) return nullptr;
    return iniEntryAt(section, static_cast<uint32_t>(position) - 1);
}

namespace {

const IniEntry* entryAtPosition(const IniHandle* handle, const char* section, int32_t position) {
    return iniEntryAtPosition(iniFindSection(handle, section), position);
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

int32_t IniGetSectionLine(const IniHandle* handle, const char* section) {
    if (handle == nullptr) return -1;
    const IniSection* found = iniFindSection(handle, section);
    return found ? found->line : -1;
}

int32_t IniGetEntryLine(const IniHandle* handle, const char* section, const char* key) {
    if (handle == nullptr) return -1;
    const IniSection* found = iniFindSection(handle, section);
    if (found == nullptr) return -1;
    const IniEntry* entry = iniFindEntry(handle, found, key);
    return entry == nullptr ? -1 : entry->line;
}

int32_t IniGetLastEntryLine(const IniHandle* handle) { return handle ? handle->lastEntryLine : -1; }

int32_t IniRemoveSection(IniHandle* handle, const char* section) {
    if (handle == nullptr) return IniErrInvalid;
    IniSpot spot;
    if (!iniLocateSection(handle, section, &spot)) return 0;
    IniSection* found = iniSectionAtSpot(handle, spot);
    if (handle->currentSection == found) handle->currentSection = nullptr;
    iniListRemove(&handle->sections, spot);
    iniTouchSections(handle);
    iniFreeSection(found);
    return 1;
}

int32_t IniRemoveEntry(IniHandle* handle, const char* section, const char* key) {
    if (handle == nullptr) return IniErrInvalid;
    IniSection* found = iniFindSection(handle, section);
    if (found == nullptr) return 0;
    IniSpot spot;
    if (!iniLocateEntry(handle, found, key, &spot)) return 0;
    iniFreeEntryText(iniEntryAtSpot(found, spot));
    iniListRemove(&found->entries, spot);
    iniTouchEntries(found);
    return 1;
}
