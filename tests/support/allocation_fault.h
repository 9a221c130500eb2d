// Heap exhaustion on demand, across every allocation the module makes:
// vksAlloc, the foundation's heap, the INI library's allocator and operator
// new.  While an AllocationFault lives, the allocations made on the thread
// that created it are counted, and the chosen ones answer as an exhausted
// heap does (null, or std::bad_alloc from operator new).  Allocations on
// other threads are neither counted nor refused.
//
// Linking: the library vks_allocation_fault replaces operator new for the
// whole test program, so a test folder opts in from its own CMakeLists.txt:
//     target_link_libraries(<folder>_tests PRIVATE vks_allocation_fault)
//
// The usual loop makes each allocation of an operation fail in turn, until
// the operation runs through without meeting the refusal:
//     for (uint32_t k = 1;; ++k) {
//         vks_test::AllocationFault fault(k);
//         const HRESULT hr = operation();
//         if (!fault.struck()) break;      // ran through: hr is its success
//         EXPECT_EQ(hr, E_OUTOFMEMORY);    // and the state is as before
//     }
#ifndef VKS_TESTS_SUPPORT_ALLOCATION_FAULT_H
#define VKS_TESTS_SUPPORT_ALLOCATION_FAULT_H

#include <stdint.h>

namespace vks_test {

class AllocationFault {
public:
    enum Mode {
        k_OnlyThat,  // the k-th allocation fails, the later ones succeed
        k_FromThat,  // the k-th and every later allocation fail
    };

    // k counts from 1 (the next allocation); 0 refuses nothing and only counts.
    explicit AllocationFault(uint32_t k, Mode mode = k_OnlyThat);
    ~AllocationFault();
    AllocationFault(const AllocationFault&) = delete;
    AllocationFault& operator=(const AllocationFault&) = delete;

    // Allocations asked for on this thread so far, refused ones included.
    uint32_t allocations() const;
    // Whether an allocation was refused.
    bool struck() const;

    // Lets every allocation through and stops counting, until resume().
    void pause();
    void resume();
};

}  // namespace vks_test

#endif  // VKS_TESTS_SUPPORT_ALLOCATION_FAULT_H
