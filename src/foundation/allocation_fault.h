// The one place where a test can make the module's heap run out.  Every
// allocation the module makes asks allocationRefused() first: vksAlloc, the
// foundation's C heap (g_CHeap's own entries), the INI library's allocator,
// and operator new (which the test program replaces; see
// tests/support/allocation_fault.h).  The answer comes from a hook that only
// a test program defines: in any other program the weak reference is null
// and the question costs one load and one branch that is never taken.
//
// A test defines the hook with C linkage, so that it is found the same way
// whether the module is linked into the test or loaded as libvksutils.so
// (the shared library's undefined weak reference binds to the program's
// definition at load time).
#ifndef VKSUTILS_FOUNDATION_ALLOCATION_FAULT_H
#define VKSUTILS_FOUNDATION_ALLOCATION_FAULT_H

extern "C" int vksRefuseAllocationHook(void) __attribute__((weak));

namespace zq {
namespace vyn {

// True when the allocation about to be made must fail as on an exhausted heap.
inline bool allocationRefused() noexcept {
    return vksRefuseAllocationHook != nullptr && vksRefuseAllocationHook() != 0;
}

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_ALLOCATION_FAULT_H
