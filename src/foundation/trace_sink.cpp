/*
 * Passes trace lines to one shared atomic function pointer, constant-initialised so that a sink
 * set by another file's start-up code survives.
 */
#include "foundation/trace_sink.h"

#include <atomic>

namespace {

std::atomic<TraceSink> s_sink{nullptr};

}  // namespace

void setTraceSink(TraceSink sink) { s_sink.store(sink, std::memory_order_release); }

void traceToSink(uint32_t level, const char* file, int32_t line, const char* message) {
    const TraceSink sink = s_sink.load(std::memory_order_acquire);
    if (sink != nullptr) sink(level, file, line, message);
}
