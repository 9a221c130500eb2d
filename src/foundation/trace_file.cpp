#include "foundation/trace_file.h"

#include "foundation/c_numbers.h"
#include "foundation/osdep/open_regular.h"

namespace {

// How much of the trace-control file is looked at: two numbers and the white
// space around them fit many times over.
constexpr size_t k_TraceFileReadLimit = 4096;

}  // namespace

uint32_t traceWordOfText(const char* text) {
    const char* end = text;
    const uint32_t first = zq::vyn::strtoul32(text, &end);
    if (end == text) return 0;
    const char* rest = end;
    uint32_t second = zq::vyn::strtoul32(rest, &end);
    if (end == rest) second = 0;
    return first | (second << 4);
}

// A FIFO there would otherwise stop the first trace line, and with it every
// task that traces while it holds a lock, until somebody wrote into it;
// anything but a regular file reads as a file that cannot be opened.
uint32_t readTraceFile(const char* path) {
    char text[k_TraceFileReadLimit + 1];
    const long length = readRegularFileStart(path, text, k_TraceFileReadLimit);
    if (length < 0) return 0;
    text[length] = '\0';
    return traceWordOfText(text);
}
