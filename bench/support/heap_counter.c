/* The replaced allocator: glibc's own functions underneath, a counter on top. */

#include "heap_counter.h"

#include <errno.h>
#include <malloc.h>
#include <stdatomic.h>
#include <stddef.h>

/* glibc's internal entry points, declared by hand because its public headers do not offer them.
   Calling malloc itself from the replacements below would recurse. */
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

/* Relaxed ordering is enough for both counters, since no other data is published through them. */
static _Atomic int64_t s_live;
static _Atomic int64_t s_peak;

/* Raises the peak to the live bytes after a growth of the heap. */
static void grew(int64_t live) {
    int64_t peak = atomic_load_explicit(&s_peak, memory_order_relaxed);
    /* A failed exchange reloads peak, so the loop ends once another thread has stored a value at
       least as high. With live at 500 and a rival's 600, the 600 stays. */
    while (live > peak && !atomic_compare_exchange_weak_explicit(
                              &s_peak, &peak, live, memory_order_relaxed, memory_order_relaxed)) {
    }
}

/* What a block costs the heap: its usable bytes and the header before it. */
static int64_t cost(void* block) {
    /* On a 64-bit system, 24 usable bytes count as 32. */
    return block ? (int64_t)(malloc_usable_size(block) + sizeof(size_t)) : 0;
}

static void* counted(void* block) {
    /* A failed allocation costs 0, so null passes through without changing the counters. */
    const int64_t added = cost(block);
    grew(atomic_fetch_add_explicit(&s_live, added, memory_order_relaxed) + added);
    return block;
}

int64_t benchLiveHeapBytes(void) { return atomic_load_explicit(&s_live, memory_order_relaxed); }

int64_t benchPeakHeapBytes(void) { return atomic_load_explicit(&s_peak, memory_order_relaxed); }

void benchResetPeakHeap(void) {
    atomic_store_explicit(&s_peak, atomic_load_explicit(&s_live, memory_order_relaxed),
                          memory_order_relaxed);
}

void* malloc(size_t size) { return counted(__libc_malloc(size)); }

void* calloc(size_t count, size_t size) { return counted(__libc_calloc(count, size)); }

void* realloc(void* block, size_t size) {
    /* Read before the call, because the old block may be gone afterwards. */
    const int64_t before = cost(block);
    void* moved = __libc_realloc(block, size);
    if (moved != NULL) {
        const int64_t change = cost(moved) - before;
        grew(atomic_fetch_add_explicit(&s_live, change, memory_order_relaxed) + change);
    } else if (size == 0) {
        atomic_fetch_sub_explicit(&s_live, before, memory_order_relaxed);
    }
    return moved;
}

void free(void* block) {
    /* The size has to be read while the block still exists. Freeing null subtracts 0. */
    atomic_fetch_sub_explicit(&s_live, cost(block), memory_order_relaxed);
    __libc_free(block);
}

void* memalign(size_t alignment, size_t size) { return counted(__libc_memalign(alignment, size)); }

void* aligned_alloc(size_t alignment, size_t size) {
    return counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** result, size_t alignment, size_t size) {
    void* block = __libc_memalign(alignment, size);
    /* The error is returned as a value, and *result keeps its old content. */
    if (block == NULL) return ENOMEM;
    *result = counted(block);
    return 0;
}
