/*
 * Heap accounting of the benchmark program: malloc and its family are
 * replaced for the whole process (every library included), and the bytes
 * live on the heap are counted, each block with its usable size and the
 * allocator's header word, and the peak of those bytes.
 */
#ifndef VKS_BENCH_SUPPORT_HEAP_COUNTER_H
#define VKS_BENCH_SUPPORT_HEAP_COUNTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int64_t benchLiveHeapBytes(void);
/* The most that was live since the last reset (or the start). */
int64_t benchPeakHeapBytes(void);
/* Starts the peak anew from the bytes live now. */
void benchResetPeakHeap(void);

#ifdef __cplusplus
}
#endif

#endif /* VKS_BENCH_SUPPORT_HEAP_COUNTER_H */
