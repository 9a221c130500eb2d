// The heap's live bytes and their peak, over every allocation of the test
// program (the module's, the INI library's, operator new's).  Each block
// counts with the size the allocator gives it; the count is the process's,
// so a test reads it while no other thread allocates.
//
// Linking: the library vks_heap_peak takes the place of malloc and its
// family (or, in the sanitizer legs, hooks the sanitizer's allocator), so a
// test folder opts in from its own CMakeLists.txt:
//     target_link_libraries(<folder>_tests PRIVATE vks_heap_peak)
#ifndef VKS_TESTS_SUPPORT_HEAP_PEAK_H
#define VKS_TESTS_SUPPORT_HEAP_PEAK_H

#include <stdint.h>

namespace vks_test {

// The bytes live on the heap now.
int64_t liveHeapBytes();
// The most that were live since the last resetHeapPeak (or the start).
int64_t peakHeapBytes();
// Starts the peak anew from the bytes live now.
void resetHeapPeak();

}  // namespace vks_test

#endif  // VKS_TESTS_SUPPORT_HEAP_PEAK_H
