/*
 * Installs a trace sink that prints the readers' messages to standard error, except those at
 * detail level.
 */
#include "reader_trace.h"

#include <cstdio>
#include <cstring>

#include "foundation/trace_sink.h"

namespace vkstool {

namespace {

void printLine(uint32_t level, const char*, int32_t, const char* message) {
    if ((level & 3) == TRACE_DETAIL || message == nullptr) return;
    size_t length = std::strlen(message);
    while (length > 0 && message[length - 1] == '\n') --length;
    // The precision cuts off the trailing newlines, so each message ends in exactly one.
    std::fprintf(stderr, "vkstool: %.*s\n", static_cast<int>(length), message);
}

}  // namespace

void traceReadersToStandardError() { setTraceSink(&printLine); }

}  // namespace vkstool
