// Reading the trace word and writing trace lines.

#include "frame/trace.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "foundation/trace_file.h"
#include "system_paths/system_paths.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_task.h"

namespace {

constexpr uint32_t k_TraceWordUnread = 0xFFFFFFFF;

// The cached trace word.  The first reads are not serialised: tasks that
// read the file at once store the same value, and it never changes after.
std::atomic<uint32_t> s_traceFlags{k_TraceWordUnread};

uint32_t readTraceWord() {
    char path[sizeof k_SystemDirectory + sizeof k_TraceFileName];
    snprintf(path, sizeof path, "%s%s", k_SystemDirectory, k_TraceFileName);
    return readTraceFile(path);
}

}  // namespace

extern "C" uint32_t vksGetTraceFlags(void) {
    uint32_t flags = s_traceFlags.load(std::memory_order_relaxed);
    if (flags != k_TraceWordUnread) return flags;
    flags = readTraceWord();
    s_traceFlags.store(flags, std::memory_order_relaxed);
    return flags;
}

void TraceMessage(uint32_t level, const char* file, int32_t line, const char* message) {
    const uint32_t word = vksGetTraceFlags();
    const uint32_t severity = level & 3;
    if (severity > (word & 3)) return;
    if (severity == TRACE_DETAIL && (((word & level) >> 4) & 0xFF) == 0) return;

    char text[k_TraceLineCapacity];
    int length = snprintf(text, sizeof text, "%s(%d) : trace %d %d: %s\n", file ? file : "",
                          static_cast<int>(line), 0, static_cast<int>(zqrtCallerId()),
                          message ? message : "");
    if (length < 0) return;
    if (static_cast<size_t>(length) >= sizeof text) {
        length = static_cast<int>(sizeof text - 1);
        text[length - 1] = '\n';
    }
    fwrite(text, 1, static_cast<size_t>(length), stdout);
    fflush(stdout);
}

namespace {

// The layers below the frame trace through their sink: the module hands
// them its trace writer as it loads.
const bool s_sinkIsTraceMessage = (setTraceSink(&TraceMessage), true);

}  // namespace
