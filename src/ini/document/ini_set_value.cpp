// Setting values: the one rule behind every setter (keys kept unique when the
// handle asks for it, sections made on demand, sorted lists kept sorted) and
// the text forms of the typed setters.

#include <stdio.h>
#include <string.h>

#include "ini/store/ini_alloc.h"
#include "ini/store/ini_compare.h"
#include "ini/document/ini_document.h"
#include "ini/document/ini_lookup.h"

namespace {

inline bool isSpace(char c) { return iniIsSpace(static_cast<unsigned char>(c)); }

// Finds the span without changing the text: " a b " gives "a b" with length 3. Text of white space
// alone gives length 0, with start at its ending zero byte.
void trim(const char* text, const char** start, size_t* length) {
    const char* p = text;
    while (isSpace(*p)) ++p;
    const char* end = p + strlen(p);
    while (end > p && isSpace(end[-1])) --end;
    *start = p;
    *length = static_cast<size_t>(end - p);
}

// The new entry: key and value without surrounding white space, in one heap
// block of the entry's own.
bool makeEntry(const char* key, const char* value, int32_t quoted, IniEntry* entry) {
    const char* keyStart;
    const char* valueStart;
    size_t keyLength;
    size_t valueLength;
    trim(key, &keyStart, &keyLength);
    trim(value, &valueStart, &valueLength);
    // Two zero bytes are added: the key "Width" and the value "80" take 5 + 2 + 2 = 9 bytes, with
    // the value at offset 6.
    char* block = static_cast<char*>(iniMalloc(keyLength + valueLength + 2));
    if (block == nullptr) return false;
    memcpy(block, keyStart, keyLength);
    block[keyLength] = '\0';
    memcpy(block + keyLength + 1, valueStart, valueLength);
    block[keyLength + 1 + valueLength] = '\0';
    entry->key = block;
    iniSetEntryValue(entry, block + keyLength + 1, valueLength);
    iniNameEntry(entry, keyLength);
    entry->line = 0;
    entry->quoted = quoted ? 1 : 0;
    // Unlike the entries a read makes, whose text lies in the arena, this one must have its block
    // freed through iniFreeEntryText.
    entry->ownsText = 1;
    return true;
}

// Puts the new entry where it belongs: in order in a sorted section, behind
// the last one otherwise.  0 or IniErrNoMemory.
int32_t insertEntry(const IniHandle* handle, IniSection* section, const IniEntry& entry) {
    IniList* list = &section->entries;
    // Room is made before the spot is looked up, so the spot fits the list as it stands after any
    // growth.
    if (iniListReserve(list) < 0) return IniErrNoMemory;
    const IniSpot spot = section->sorted ? iniSortedEntrySpot(handle, section, entry.key)
                                         : iniListSpotAt(list, iniListCount(list));
    const int32_t result = iniListInsert(list, spot, &entry);
    if (result < 0) return result;
    // A result of 1 means the entry went in at the end, which iniAppendedEntry records; anywhere
    // else the entries count as changed.
    if (result == 1) {
        iniAppendedEntry(section, iniListLastSpot(list));
    } else {
        iniTouchEntries(section);
    }
    return 0;
}

// The same for a new section in the section list.
int32_t insertSection(IniHandle* handle, IniSection* section) {
    IniList* list = &handle->sections;
    if (iniListReserve(list) < 0) return IniErrNoMemory;
    const IniSpot spot = handle->sorted ? iniSortedSectionSpot(handle, section->name)
                                        : iniListSpotAt(list, iniListCount(list));
    // The list holds pointers, so what is inserted is the pointer itself. On failure the section
    // still belongs to the caller.
    const int32_t result = iniListInsert(list, spot, &section);
    if (result < 0) return result;
    if (result == 1) {
        iniAppendedSection(handle, iniListLastSpot(list));
    } else {
        iniTouchSections(handle);
    }
    return 0;
}

// Ends a set whose entry is in no section yet, and so frees its text. Once a section holds the
// entry, freeing that section must take the place of this call.
int32_t failedSet(IniHandle* handle, IniEntry* entry) {
    iniFreeEntryText(entry);
    handle->currentSection = nullptr;
    return IniErrNoMemory;
}

// Returns 1 when the value is set, else a negative code. The value must not be null; the public
// setters see to that.
int32_t setValue(IniHandle* handle, const char* sectionName, const char* key, const char* value,
                 int32_t quoted) {
    if (handle == nullptr) return IniErrInvalid;
    if (sectionName == nullptr || sectionName[0] == '\0' || key == nullptr || key[0] == '\0') {
        return IniErrEmptyName;
    }
    IniEntry entry;
    // The copy is made before anything is removed, so running out of memory here changes no entry,
    // and key or value may even point into the entry about to be replaced.
    if (!makeEntry(key, value, quoted, &entry)) {
        handle->currentSection = nullptr;
        return IniErrNoMemory;
    }

    const bool exact = handle->caseSensitive != 0;
    IniSection* section = handle->currentSection;
    // The section of the last set is tried first, which spares the lookup when many keys go to one
    // section. Names are compared in the document's case mode.
    if (section == nullptr || iniCompareNames(sectionName, section->name, exact) != 0) {
        section = iniFindSection(handle, sectionName);
    }
    if (section != nullptr) {
        if (handle->uniqueEntries) {
            // A blocked list gets its room first, so that a set that fails
            // has removed nothing.  A flat one has room once it lost an entry.
            if (section->entries.blocks != nullptr && iniListReserve(&section->entries) < 0) {
                return failedSet(handle, &entry);
            }
            IniSpot spot;
            // Removes every entry with this key, not just the first: with K=1 and K=2 present,
            // setting K to 3 leaves one K. In an unsorted section the new entry goes to the end,
            // not to the old place.
            while (iniLocateEntry(handle, section, entry.key, &spot)) {
                // The text is freed while the spot still refers to the entry; after the removal it
                // no longer would.
                iniFreeEntryText(iniEntryAtSpot(section, spot));
                iniListRemove(&section->entries, spot);
                iniTouchEntries(section);
            }
        }
        if (insertEntry(handle, section, entry) < 0) return failedSet(handle, &entry);
    } else {
        section = iniNewOwnedSection(handle, sectionName, strlen(sectionName));
        if (section == nullptr) return failedSet(handle, &entry);
        // The entry goes in before the section is listed, so a failure never leaves an empty
        // section in the document.
        if (insertEntry(handle, section, entry) < 0) {
            // The entry did not get in, so the section and the entry's text are freed separately.
            iniFreeSection(section);
            return failedSet(handle, &entry);
        }
        if (insertSection(handle, section) < 0) {
            iniFreeSection(section);  // with the entry in it
            handle->currentSection = nullptr;
            return IniErrNoMemory;
        }
    }
    if (iniKeyMayBeNumbered(entry.key, strlen(entry.key))) handle->mayHoldNumberedKeys = 1;
    handle->currentSection = section;
    return 1;
}

}  // namespace

int32_t IniSetStringEx(IniHandle* handle, const char* section, const char* key, const char* text,
                       int32_t quoted, int32_t escaped) {
    // A null text sets an empty value.
    if (text == nullptr) text = "";
    if (!escaped) return setValue(handle, section, key, text, quoted);
    char* escapedText = IniEscapeString(text);
    if (escapedText == nullptr) return IniErrNoMemory;
    const int32_t result = setValue(handle, section, key, escapedText, quoted);
    // Can be freed at once, because makeEntry has copied the text into the entry's own block.
    iniFree(escapedText);
    return result;
}

int32_t IniSetString(IniHandle* handle, const char* section, const char* key, const char* text) {
    return IniSetStringEx(handle, section, key, text, 1, 1);
}

int32_t IniSetRawString(IniHandle* handle, const char* section, const char* key, const char* text) {
    return IniSetStringEx(handle, section, key, text, 1, 0);
}

int32_t IniSetInt32(IniHandle* handle, const char* section, const char* key, int32_t value) {
    // The longest text, "-2147483648", takes 11 characters and a zero byte.
    char text[16];
    snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return setValue(handle, section, key, text, 0);
}

int32_t IniSetUInt32(IniHandle* handle, const char* section, const char* key, uint32_t value) {
    char text[16];
    snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    return setValue(handle, section, key, text, 0);
}

int32_t IniSetReal(IniHandle* handle, const char* section, const char* key, double value) {
    char text[40];
    // Writes 15 significant digits, always with an exponent: 0.5 becomes "5.00000000000000e-01".
    // The longest finite values take 22 characters, such as "-1.79769313486232e+308".
    snprintf(text, sizeof text, "%.14e", value);
    return setValue(handle, section, key, text, 0);
}

int32_t IniSetBool(IniHandle* handle, const char* section, const char* key, int32_t value) {
    // Any value but 0 is stored as "True".
    return setValue(handle, section, key, value ? "True" : "False", 0);
}
