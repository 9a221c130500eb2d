// Getting values: as strings (into the handle's scratch buffer, a heap copy
// or the caller's buffer, escaped or not) and as typed values.

#include "ini/document/ini_get_value.h"

#include <stdlib.h>
#include <string.h>

#include "ini/store/ini_alloc.h"
#include "ini/store/ini_compare.h"
#include "ini/document/ini_document.h"
#include "ini/document/ini_lookup.h"
#include "ini/document/ini_numbers.h"

namespace {

constexpr uint32_t k_ScratchMinimum = 256;
// How much larger than needed the scratch buffer may stay before it shrinks.
constexpr uint32_t k_ScratchSlack = 1024;

// The entry a getter reads in the section found (none when null); records
// its line as the last entry line.
const IniEntry* findEntry(IniHandle* handle, const IniSection* found, const char* key) {
    if (found == nullptr) return nullptr;
    const IniEntry* entry = iniFindEntry(handle, found, key);
    if (entry == nullptr) return nullptr;
    handle->lastEntryLine = entry->line;
    return entry;
}

// Copies an entry's value into the scratch buffer, which is resized to the
// larger of length + 1 and 256 bytes when it is too small or more than 1024
// bytes too large.
char* copyToScratch(IniHandle* handle, const IniEntry& entry) {
    const size_t length = iniEntryValueLength(entry);
    if (length >= UINT32_MAX) return nullptr;
    const uint64_t needed = static_cast<uint64_t>(length) + 1;
    const uint64_t size = handle->scratch.size;
    if (size < needed || size > needed + k_ScratchSlack) {
        const uint64_t resized = needed > k_ScratchMinimum ? needed : k_ScratchMinimum;
        if (MemBlockResize(&handle->scratch, static_cast<uint32_t>(resized)) < 0) return nullptr;
    }
    char* scratch = reinterpret_cast<char*>(handle->scratch.data);
    memcpy(scratch, entry.value, length + 1);
    return scratch;
}

// Whether unescaping the entry's value would change it: only a backslash
// starts an escape.
bool holdsEscape(const IniEntry& entry) {
    return memchr(entry.value, '\\', iniEntryValueLength(entry)) != nullptr;
}

}  // namespace

int32_t iniGetStringIn(IniHandle* handle, const IniSection* section, const char* key,
                       const char** text, bool unescape) {
    if (handle == nullptr || text == nullptr) return IniErrInvalid;
    *text = nullptr;
    const IniEntry* entry = findEntry(handle, section, key);
    if (entry == nullptr) return 0;
    char* copy = copyToScratch(handle, *entry);
    if (copy == nullptr) return IniErrNoMemory;
    if (unescape && holdsEscape(*entry)) IniUnescapeString(copy, copy, handle->scratch.size);
    *text = copy;
    return 1;
}

namespace {

int32_t getStringCopy(IniHandle* handle, const IniSection* section, const char* key, char** text,
                      bool unescape) {
    if (handle == nullptr || text == nullptr) return IniErrInvalid;
    *text = nullptr;
    const IniEntry* entry = findEntry(handle, section, key);
    if (entry == nullptr) return 0;
    const size_t length = iniEntryValueLength(*entry);
    if (length >= UINT32_MAX) return IniErrNoMemory;
    char* copy = static_cast<char*>(iniMalloc(length + 1));
    if (copy == nullptr) return IniErrNoMemory;
    if (unescape) {
        IniUnescapeString(entry->value, copy, static_cast<uint32_t>(length + 1));
    } else {
        memcpy(copy, entry->value, length + 1);
    }
    *text = copy;
    return 1;
}

}  // namespace

int32_t iniGetStringBufferIn(IniHandle* handle, const IniSection* section, const char* key,
                             char* buffer, uint32_t size, bool unescape) {
    if (handle == nullptr) return IniErrInvalid;
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    const IniEntry* entry = findEntry(handle, section, key);
    if (entry == nullptr) return 0;
    if (buffer == nullptr || size == 0) return 1;
    if (unescape && holdsEscape(*entry)) {
        IniUnescapeString(entry->value, buffer, size);
    } else {
        const size_t stored = iniEntryValueLength(*entry);
        const size_t length = stored < size - 1 ? stored : size - 1;
        memcpy(buffer, entry->value, length);
        buffer[length] = '\0';
    }
    return 1;
}

namespace {

// The stored text of a typed value, or null when the entry is missing or its
// text is empty.
const char* typedText(IniHandle* handle, const IniSection* section, const char* key) {
    const IniEntry* entry = findEntry(handle, section, key);
    if (entry == nullptr) return nullptr;
    const char* p = entry->value;
    while (iniIsSpace(static_cast<unsigned char>(*p))) ++p;
    return *p ? entry->value : nullptr;
}

template <typename Value, typename Parse>
int32_t getTyped(IniHandle* handle, const IniSection* section, const char* key, Value* value,
                 Parse parse) {
    if (handle == nullptr || value == nullptr) return IniErrInvalid;
    const char* text = typedText(handle, section, key);
    if (text == nullptr) return 0;
    Value parsed;
    const int32_t result = parse(text, &parsed);
    if (result < 0) return result;
    *value = parsed;
    return 1;
}

// The section a getter of a named section reads: none without a handle,
// which the getter refuses before it looks.
const IniSection* sectionNamed(const IniHandle* handle, const char* section) {
    return handle != nullptr ? iniFindSection(handle, section) : nullptr;
}

}  // namespace

int32_t iniGetUInt32In(IniHandle* handle, const IniSection* section, const char* key,
                       uint32_t* value) {
    return getTyped(handle, section, key, value, iniParseUInt32);
}

int32_t IniGetRawString(IniHandle* handle, const char* section, const char* key,
                        const char** text) {
    return iniGetStringIn(handle, sectionNamed(handle, section), key, text, false);
}

int32_t IniGetString(IniHandle* handle, const char* section, const char* key, const char** text) {
    return iniGetStringIn(handle, sectionNamed(handle, section), key, text, true);
}

int32_t IniGetStringCopy(IniHandle* handle, const char* section, const char* key, char** text) {
    return getStringCopy(handle, sectionNamed(handle, section), key, text, true);
}

int32_t IniGetRawStringCopy(IniHandle* handle, const char* section, const char* key, char** text) {
    return getStringCopy(handle, sectionNamed(handle, section), key, text, false);
}

int32_t IniGetStringBuffer(IniHandle* handle, const char* section, const char* key, char* buffer,
                           uint32_t size) {
    return iniGetStringBufferIn(handle, sectionNamed(handle, section), key, buffer, size, true);
}

int32_t IniGetRawStringBuffer(IniHandle* handle, const char* section, const char* key, char* buffer,
                              uint32_t size) {
    return iniGetStringBufferIn(handle, sectionNamed(handle, section), key, buffer, size, false);
}

int32_t IniGetInt32(IniHandle* handle, const char* section, const char* key, int32_t* value) {
    return getTyped(handle, sectionNamed(handle, section), key, value, iniParseInt32);
}

int32_t IniGetUInt32(IniHandle* handle, const char* section, const char* key, uint32_t* value) {
    return iniGetUInt32In(handle, sectionNamed(handle, section), key, value);
}

int32_t IniGetReal(IniHandle* handle, const char* section, const char* key, double* value) {
    return getTyped(handle, sectionNamed(handle, section), key, value, iniParseReal);
}

int32_t IniGetBool(IniHandle* handle, const char* section, const char* key, int32_t* value) {
    return getTyped(handle, sectionNamed(handle, section), key, value, iniParseBool);
}
