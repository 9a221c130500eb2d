/*
 * Backs vksAlloc and vksFree with malloc and free, while one ledger shared by the whole process
 * records what the vks_test functions report.
 */
#include "heap_ledger.h"

#include <stdlib.h>

#include <set>

#include "vksutils/vksutils.h"

namespace {

struct Ledger {
    std::set<void*> live;
    size_t strayFrees = 0;
    uint32_t allocations = 0;
    uint32_t failCountdown = 0;
};

Ledger& ledger() {
    static Ledger* instance = new Ledger;  // never destroyed: frees may come late
    return *instance;
}

}  // namespace

extern "C" void* vksAlloc(uint32_t size) {
    Ledger& book = ledger();
    ++book.allocations;
    // After failHeapAllocation(2) the next call lowers the count to 1 and succeeds, the one after
    // reaches 0 and fails, and later calls succeed again.
    if (book.failCountdown != 0 && --book.failCountdown == 0) return nullptr;
    void* block = malloc(size);
    if (block != nullptr) book.live.insert(block);
    return block;
}

extern "C" void vksFree(void* block) {
    if (block == nullptr) return;
    Ledger& book = ledger();
    // A stray pointer is counted but not passed on, since free would then act on memory it does
    // not own.
    if (book.live.erase(block) == 0) {
        ++book.strayFrees;
        return;
    }
    free(block);
}

namespace vks_test {

size_t liveHeapBlocks() { return ledger().live.size(); }
size_t strayHeapFrees() { return ledger().strayFrees; }
uint32_t heapAllocations() { return ledger().allocations; }
void failHeapAllocation(uint32_t n) { ledger().failCountdown = n; }

}  // namespace vks_test
