// What a construction does to the registration file, counted through the
// platform's table of file calls: the opens of "vks.vkr" (to read it, or to
// probe it before a write), the files renamed over it, and every byte handed
// to write().
#ifndef VKS_BENCH_REGISTRAR_CONSTRUCTION_FILE_CALL_LEDGER_H
#define VKS_BENCH_REGISTRAR_CONSTRUCTION_FILE_CALL_LEDGER_H

#include <stdint.h>

namespace construction_bench {

struct FileCalls {
    int64_t registrationOpens = 0;
    int64_t registrationReplacements = 0;
    int64_t bytesWritten = 0;
};

// Installs the counting entries and starts from zero; the counts add up
// until stopCounting() restores the host's calls.
void startCounting();
void stopCounting();
FileCalls counted();

}  // namespace construction_bench

#endif  // VKS_BENCH_REGISTRAR_CONSTRUCTION_FILE_CALL_LEDGER_H
