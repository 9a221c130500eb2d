/*
 * Heap accounting of the benchmark program: malloc and its family are
 * replaced for the whole process (every library included), and the bytes
 * live on the heap are counted, each block with its usable size and the
 * allocator's header word.
 */
#ifndef VKS_BENCH_SUPPORT_HEAP_COUNTER_H
#define VKS_BENCH_SUPPORT_HEAP_COUNTER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int64_t benchLiveHeapBytes(void);

#ifdef __cplusplus
}
#endif

#endif /* VKS_BENCH_SUPPORT_HEAP_COUNTER_H */
