// The caller's identifier for trace lines.

#include "zqrt/zqrt_task.h"

#include <pthread.h>

extern "C" int32_t zqrtCallerId(void) {
    // The board's thread handles are 32 bits wide; the host's are pointers,
    // of which the low 32 bits tell threads apart well enough for a trace.
    return static_cast<int32_t>(static_cast<uint32_t>(pthread_self()));
}
