// The test side of the module's allocation seam: the hook the module asks
// before each allocation, and operator new, which asks it too.
#include "support/allocation_fault.h"

#include <stdlib.h>

#include <new>

namespace {

struct FaultState {
    bool armed = false;
    bool paused = false;
    bool struck = false;
    vks_test::AllocationFault::Mode mode = vks_test::AllocationFault::k_OnlyThat;
    uint32_t target = 0;
    uint32_t seen = 0;
};

// Per thread, so that the allocations of other threads (the test framework's,
// a worker's) never shift the count.  A plain object needs no allocation of
// its own to exist.
thread_local FaultState t_fault;

bool refuseThisOne() {
    FaultState& state = t_fault;
    if (!state.armed || state.paused) return false;
    ++state.seen;
    if (state.target == 0) return false;
    const bool refuse = state.mode == vks_test::AllocationFault::k_OnlyThat
                            ? state.seen == state.target
                            : state.seen >= state.target;
    if (refuse) state.struck = true;
    return refuse;
}

void* allocateOrThrow(size_t bytes) {
    if (refuseThisOne()) throw std::bad_alloc();
    void* block = malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void* allocateOrNull(size_t bytes) noexcept {
    if (refuseThisOne()) return nullptr;
    return malloc(bytes == 0 ? 1 : bytes);
}

}  // namespace

extern "C" int vksRefuseAllocationHook(void) { return refuseThisOne() ? 1 : 0; }

namespace vks_test {

AllocationFault::AllocationFault(uint32_t k, Mode mode) {
    FaultState& state = t_fault;
    state = FaultState();
    state.mode = mode;
    state.target = k;
    state.armed = true;
}

AllocationFault::~AllocationFault() { t_fault = FaultState(); }

uint32_t AllocationFault::allocations() const { return t_fault.seen; }
bool AllocationFault::struck() const { return t_fault.struck; }
void AllocationFault::pause() { t_fault.paused = true; }
void AllocationFault::resume() { t_fault.paused = false; }

}  // namespace vks_test

// The replaceable allocation functions.  The aligned forms are left to the
// library: the module allocates nothing over-aligned.
void* operator new(size_t bytes) { return allocateOrThrow(bytes); }
void* operator new[](size_t bytes) { return allocateOrThrow(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return allocateOrNull(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return allocateOrNull(bytes); }
void operator delete(void* block) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { free(block); }
