// The arena of a document: what a read creates (the file's own bytes, in
// which keys and values are cut out in place, section records, joined values)
// lives in a few large blocks that are freed together when the document is
// disposed.  Nothing in it is freed one by one, so what a later change
// replaces stays until then; that is bounded by what was read.
#ifndef VKSUTILS_INI_STORE_INI_ARENA_H
#define VKSUTILS_INI_STORE_INI_ARENA_H

#include <stddef.h>

struct IniArenaChunk;

struct IniArena {
    IniArenaChunk* chunks;  // the first one is the one small allocations come from
    size_t nextChunk;       // the size of the next chunk for small allocations
};

// Bytes to keep free in front of a block that is to be adopted.
constexpr size_t k_IniArenaChunkHeader = 32;

void iniArenaInit(IniArena* arena);
void iniArenaFree(IniArena* arena);

// size bytes aligned for any record of the library, or null.
void* iniArenaAlloc(IniArena* arena, size_t size);
// A terminated copy of length bytes of text, or null.
char* iniArenaCopy(IniArena* arena, const char* text, size_t length);
// Takes over a block of the library's allocator whose first
// k_IniArenaChunkHeader bytes are free for the arena's own use; it is freed
// with the arena.
void iniArenaAdopt(IniArena* arena, void* block);

#endif  // VKSUTILS_INI_STORE_INI_ARENA_H
