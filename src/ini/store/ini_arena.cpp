// The document arena: bump allocation in chunks that start small (a small
// document stays small) and double up to 64 KiB, large requests in chunks of
// their own, adopted blocks kept in the same list.

#include "ini/store/ini_arena.h"

#include <stdint.h>
#include <string.h>

#include "ini/store/ini_alloc.h"

struct IniArenaChunk {
    IniArenaChunk* next;
    size_t size;  // usable bytes behind the header
    size_t used;
};

// Data starts a fixed k_IniArenaChunkHeader bytes into a block, whatever this struct's size, so a
// larger header would overlap the first allocation.
static_assert(sizeof(IniArenaChunk) <= k_IniArenaChunkHeader, "the header must fit");

namespace {

constexpr size_t k_FirstChunk = 1024;
constexpr size_t k_ChunkSize = 64 * 1024;
constexpr size_t k_LargeRequest = k_ChunkSize / 4;
constexpr size_t k_Alignment = alignof(void*) > 8 ? alignof(void*) : 8;

uint8_t* chunkData(IniArenaChunk* chunk) {
    return reinterpret_cast<uint8_t*>(chunk) + k_IniArenaChunkHeader;
}

// The check keeps header plus size from wrapping round to a tiny block. The chunk comes back
// unlinked; the caller puts it in the list.
IniArenaChunk* newChunk(size_t size) {
    if (size > SIZE_MAX - k_IniArenaChunkHeader) return nullptr;
    IniArenaChunk* chunk = static_cast<IniArenaChunk*>(iniMalloc(k_IniArenaChunkHeader + size));
    if (chunk == nullptr) return nullptr;
    chunk->next = nullptr;
    chunk->size = size;
    chunk->used = 0;
    return chunk;
}

}  // namespace

void iniArenaInit(IniArena* arena) {
    arena->chunks = nullptr;
    arena->nextChunk = k_FirstChunk;
}

void iniArenaFree(IniArena* arena) {
    IniArenaChunk* chunk = arena->chunks;
    while (chunk != nullptr) {
        // The link must be read before the block that holds it is freed.
        IniArenaChunk* next = chunk->next;
        iniFree(chunk);
        chunk = next;
    }
    arena->chunks = nullptr;
    arena->nextChunk = k_FirstChunk;
}

// Serves from the first chunk when the rounded size fits, else from a new block. With an alignment
// of 8, a request for 13 bytes takes 16, so the next one starts aligned too.
void* iniArenaAlloc(IniArena* arena, size_t size) {
    if (size > SIZE_MAX - k_Alignment) return nullptr;
    size = (size + k_Alignment - 1) & ~(k_Alignment - 1);
    IniArenaChunk* head = arena->chunks;
    if (head != nullptr && size <= head->size - head->used) {
        void* result = chunkData(head) + head->used;
        head->used += size;
        return result;
    }
    if (size >= k_LargeRequest) {
        // A chunk of its own, behind the current one so that bump allocation
        // goes on where it was.
        IniArenaChunk* chunk = newChunk(size);
        if (chunk == nullptr) return nullptr;
        chunk->used = size;
        // In an empty list this full chunk becomes the first one; the next small request finds no
        // room in it and puts a new chunk in front.
        if (head == nullptr) {
            arena->chunks = chunk;
        } else {
            chunk->next = head->next;
            head->next = chunk;
        }
        return chunkData(chunk);
    }
    // In a fresh arena a request for 3000 bytes doubles 1024 to a chunk of 4096, while nextChunk
    // moves only to 2048.
    size_t chunkSize = arena->nextChunk;
    while (chunkSize < size) chunkSize *= 2;
    IniArenaChunk* chunk = newChunk(chunkSize);
    if (chunk == nullptr) return nullptr;
    // Raised only once the chunk exists, so a failed allocation leaves the arena unchanged.
    if (arena->nextChunk < k_ChunkSize) arena->nextChunk *= 2;
    chunk->next = head;
    arena->chunks = chunk;
    chunk->used = size;
    return chunkData(chunk);
}

char* iniArenaCopy(IniArena* arena, const char* text, size_t length) {
    // Adding the terminator to SIZE_MAX would wrap to a request for 0 bytes.
    if (length == SIZE_MAX) return nullptr;
    char* copy = static_cast<char*>(iniArenaAlloc(arena, length + 1));
    if (copy == nullptr) return nullptr;
    if (length != 0) memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

void iniArenaAdopt(IniArena* arena, void* block) {
    IniArenaChunk* chunk = static_cast<IniArenaChunk*>(block);
    // A size of 0 shows no free room, so nonzero requests are not carved out of the adopted bytes
    // even when this chunk is first.
    chunk->size = 0;
    chunk->used = 0;
    IniArenaChunk* head = arena->chunks;
    if (head == nullptr) {
        chunk->next = nullptr;
        arena->chunks = chunk;
    } else {
        chunk->next = head->next;
        head->next = chunk;
    }
}
