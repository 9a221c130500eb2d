// Compacting a document once a run of sets is over.  A set gives its entry a
// heap block of its own for the key and the value, which costs the
// allocator's header and rounding on top of the text; the arena holds the
// same text in a few large chunks.  A text moved into the arena stays there
// until the document is disposed, like every text a read puts there, so a
// document compacted once holds at most what it was compacted from.

#include <string.h>

#include "ini/store/ini_alloc.h"
#include "ini/store/ini_arena.h"
#include "ini/document/ini_document.h"

namespace {

// Moves an entry's own block into the arena: the key, and the value too when
// it is still the one the block was made with (a join gives the value a text
// of its own and cuts the key short inside the block).  False when the arena
// has no room.
bool moveIntoArena(IniArena* arena, IniEntry* entry) {
    const size_t keyLength = strlen(entry->key);
    const bool valueInBlock = entry->value == entry->key + keyLength + 1;
    const size_t valueLength = valueInBlock ? iniEntryValueLength(*entry) : 0;
    const size_t bytes = keyLength + 1 + (valueInBlock ? valueLength + 1 : 0);
    char* text = static_cast<char*>(iniArenaAlloc(arena, bytes));
    if (text == nullptr) return false;
    memcpy(text, entry->key, bytes);
    iniFree(entry->key);
    entry->key = text;
    if (valueInBlock) iniSetEntryValue(entry, text + keyLength + 1, valueLength);
    entry->ownsText = 0;
    return true;
}

}  // namespace

void IniCompact(IniHandle* handle) {
    if (handle == nullptr) return;
    bool arenaFull = false;
    iniListForEach(&handle->sections, [&](uint8_t* slot, uint32_t) {
        IniSection* section = *reinterpret_cast<IniSection**>(slot);
        iniListForEach(&section->entries, [&](uint8_t* entrySlot, uint32_t) {
            IniEntry* entry = reinterpret_cast<IniEntry*>(entrySlot);
            if (entry->ownsText && !arenaFull) arenaFull = !moveIntoArena(&handle->arena, entry);
        });
        if (section->entries.blocks == nullptr) listShrinkToFit(&section->entries);
    });
    if (handle->sections.blocks == nullptr) listShrinkToFit(&handle->sections);
}
