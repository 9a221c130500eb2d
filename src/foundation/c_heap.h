// The C heap as the foundation's strings and vectors reach it.  Every
// allocation they make goes through the one table g_CHeap, so that a test can
// make any allocation fail (heap exhaustion) without touching the code that
// allocates; the table costs one indirect call per allocation, never one per
// character.  Conversion results that the caller releases with array delete
// come from operator new[] instead and do not pass through here.
#ifndef VKSUTILS_FOUNDATION_C_HEAP_H
#define VKSUTILS_FOUNDATION_C_HEAP_H

#include <stddef.h>

namespace zq {
namespace vyn {

struct CHeapCalls {
    void* (*allocate)(size_t bytes);
    void* (*reallocate)(void* block, size_t bytes);
    void (*release)(void* block);
};

// malloc, realloc and free (asking the allocation seam of
// foundation/allocation_fault.h first) unless a test has put something else
// here.  Tests
// that replace an entry put the previous one back before they end.
extern CHeapCalls g_CHeap;

// Raises the module's std::bad_alloc ("bad allocation").  Out of line so that
// the paths that allocate stay small.
[[noreturn]] void raiseOutOfMemory();

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_C_HEAP_H
