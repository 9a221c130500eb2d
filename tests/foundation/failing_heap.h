// Heap exhaustion on demand, through the foundation's allocation table: while
// a FailingHeap lives, every allocation or reallocation asking for more than
// the granted number of bytes fails (answers null), and so does every one
// after the given number of further calls.
#ifndef VKS_TESTS_FOUNDATION_FAILING_HEAP_H
#define VKS_TESTS_FOUNDATION_FAILING_HEAP_H

#include <stdlib.h>

#include <cstddef>

#include "foundation/c_heap.h"

namespace vks_test {

class FailingHeap {
public:
    static constexpr size_t k_Unlimited = static_cast<size_t>(-1);

    explicit FailingHeap(size_t largestGranted, size_t callsGranted = k_Unlimited)
        : m_saved(zq::vyn::g_CHeap) {
        s_largestGranted = largestGranted;
        s_callsGranted = callsGranted;
        s_refused = 0;
        zq::vyn::g_CHeap.allocate = allocate;
        zq::vyn::g_CHeap.reallocate = reallocate;
    }
    ~FailingHeap() { zq::vyn::g_CHeap = m_saved; }
    FailingHeap(const FailingHeap&) = delete;
    FailingHeap& operator=(const FailingHeap&) = delete;

    // How many requests were refused so far.
    static size_t refused() { return s_refused; }

private:
    static bool grant(size_t bytes) {
        if (bytes > s_largestGranted || s_callsGranted == 0) {
            ++s_refused;
            return false;
        }
        if (s_callsGranted != k_Unlimited) --s_callsGranted;
        return true;
    }
    static void* allocate(size_t bytes) { return grant(bytes) ? malloc(bytes) : nullptr; }
    static void* reallocate(void* block, size_t bytes) {
        return grant(bytes) ? realloc(block, bytes) : nullptr;
    }

    zq::vyn::CHeapCalls m_saved;
    static inline size_t s_largestGranted = k_Unlimited;
    static inline size_t s_callsGranted = k_Unlimited;
    static inline size_t s_refused = 0;
};

}  // namespace vks_test

#endif  // VKS_TESTS_FOUNDATION_FAILING_HEAP_H
