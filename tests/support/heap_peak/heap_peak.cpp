// Outside the sanitizer legs the benchmarks' replaced allocator counts the
// bytes.  A sanitizer owns malloc itself, so there its hooks count them.
#include "support/heap_peak.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

#include <stddef.h>

#include <atomic>

// The sanitizer runtime's allocator interface (the compiler ships no header
// of it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* block);
}

namespace {

std::atomic<int64_t> s_live{0};
std::atomic<int64_t> s_peak{0};

void onAllocate(const volatile void*, size_t size) {
    const int64_t live = s_live.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
    int64_t peak = s_peak.load();
    while (live > peak && !s_peak.compare_exchange_weak(peak, live)) {
    }
}

// Called before the block is given back, while its size can still be asked.
void onFree(const volatile void* block) {
    s_live.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(block)));
}

const int s_hooked = __sanitizer_install_malloc_and_free_hooks(onAllocate, onFree);

}  // namespace

namespace vks_test {

int64_t liveHeapBytes() { return s_live.load(); }
int64_t peakHeapBytes() { return s_peak.load(); }
void resetHeapPeak() { s_peak.store(s_live.load()); }

}  // namespace vks_test

#else

#include "heap_counter.h"

namespace vks_test {

int64_t liveHeapBytes() { return benchLiveHeapBytes(); }
int64_t peakHeapBytes() { return benchPeakHeapBytes(); }
void resetHeapPeak() { benchResetPeakHeap(); }

}  // namespace vks_test

#endif
