// Reading the trace word and writing trace lines.

#include "frame/trace.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

#include "foundation/c_numbers.h"
#include "foundation/osdep/open_regular.h"
#include "frame/system_paths.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_task.h"

namespace {

constexpr uint32_t k_TraceWordUnread = 0xFFFFFFFF;
constexpr char k_TraceFileName[] = "/vkstrace.txt";

// How much of the trace-control file is looked at: two numbers and the white
// space around them fit many times over.
constexpr size_t k_TraceFileReadLimit = 4096;

// The cached trace word.  The first reads are not serialised: tasks that
// read the file at once store the same value, and it never changes after.
std::atomic<uint32_t> s_traceFlags{k_TraceWordUnread};

// Reads the "%u %u" of the trace-control file: two unsigned decimal numbers
// separated by white space, each as the 32-bit C library's scanf reads it; a
// number that is missing or cannot be read stays 0.
void parseTraceFile(const char* text, uint32_t& first, uint32_t& second) {
    const char* end = text;
    first = zq::vyn::strtoul32(text, &end);
    if (end == text) return;
    const char* rest = end;
    second = zq::vyn::strtoul32(rest, &end);
    if (end == rest) second = 0;
}

// The trace-control file is opened as every file the module reads: only a
// regular file is read, and the open never waits.  A FIFO there would
// otherwise stop the first trace line, and with it every task that traces
// while it holds a lock, until somebody wrote into it; anything but a
// regular file reads as a file that cannot be opened.
uint32_t readTraceWord() {
    char path[sizeof k_SystemDirectoryNoSlash + sizeof k_TraceFileName];
    snprintf(path, sizeof path, "%s%s", k_SystemDirectoryNoSlash, k_TraceFileName);
    char text[k_TraceFileReadLimit + 1];
    const long length = readRegularFileStart(path, text, k_TraceFileReadLimit);
    if (length < 0) return 0;
    text[length] = '\0';
    uint32_t first = 0;
    uint32_t second = 0;
    parseTraceFile(text, first, second);
    return first | (second << 4);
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
