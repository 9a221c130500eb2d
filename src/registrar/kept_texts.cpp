// The list of texts kept for good: a stack that only grows, pushed without a
// lock.  Its entries are never freed; they are the reason the list exists.
//
// The entries come from malloc itself, past the seam where a test makes the
// module's heap run out: they are no data of the module's, and refusing one
// would change nothing a caller sees but the count of allocations an
// operation makes.

#include "registrar/kept_texts.h"

#include <stdlib.h>

#include <atomic>

namespace {

struct KeptText {
    const WCHAR* text;
    KeptText* next;
};

// The newest entry; the list is reachable from here for the life of the
// process.
std::atomic<KeptText*> s_keptTexts{nullptr};

}  // namespace

void KeepTextForGood(const WCHAR* text) noexcept {
    if (text == nullptr) return;
    KeptText* const entry = static_cast<KeptText*>(malloc(sizeof(KeptText)));
    if (entry == nullptr) return;
    entry->text = text;
    entry->next = s_keptTexts.load();
    while (!s_keptTexts.compare_exchange_weak(entry->next, entry)) {
    }
}
