/*
 * Fills the foundation's allocation table with wrappers over the C library, where a refusal by the
 * test hook looks the same as a null result from malloc or realloc.
 */
#include "foundation/c_heap.h"

#include <stdlib.h>

#include "foundation/allocation_fault.h"
#include "foundation/exception.h"

namespace zq {
namespace vyn {

namespace {

void* cAllocate(size_t bytes) { return allocationRefused() ? nullptr : malloc(bytes); }
// A refusal leaves the old block allocated and unchanged, as a failed realloc does, so the caller
// still owns it.
void* cReallocate(void* block, size_t bytes) {
    return allocationRefused() ? nullptr : realloc(block, bytes);
}
void cRelease(void* block) { free(block); }

}  // namespace

CHeapCalls g_CHeap = {cAllocate, cReallocate, cRelease};

void raiseOutOfMemory() { throw exception::OutOfMemory(); }

}  // namespace vyn
}  // namespace zq
