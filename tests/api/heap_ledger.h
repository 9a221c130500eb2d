// The module heap as the api tests see it.  The test program defines vksAlloc
// and vksFree itself (they take the place of the module's own, which the
// module also calls through its exported names), so that a test can tell
// which blocks are still live and can make the heap run out.
#ifndef VKS_TESTS_API_HEAP_LEDGER_H
#define VKS_TESTS_API_HEAP_LEDGER_H

#include <stddef.h>
#include <stdint.h>

namespace vks_test {

// Blocks handed out by vksAlloc and not yet given back to vksFree.
size_t liveHeapBlocks();

// vksFree calls with a pointer that is not live (a double free, or memory
// that never came from vksAlloc).
size_t strayHeapFrees();

// Every vksAlloc call so far.
uint32_t heapAllocations();

// The n-th vksAlloc from now (1 is the next) answers null, as an exhausted
// heap does; 0 lets every allocation through again.
void failHeapAllocation(uint32_t n);

}  // namespace vks_test

#endif  // VKS_TESTS_API_HEAP_LEDGER_H
