/*
 * Passes the level and message of a reader's trace line on to noteReaderLine, dropping the sink's
 * other two arguments.
 */
#include "reader_trace.h"

#include "foundation/trace_sink.h"
#include "module_trace.h"

namespace vkstool {

namespace {

void noteLine(uint32_t level, const char*, int32_t, const char* message) {
    noteReaderLine(level, message);
}

}  // namespace

void traceReadersToStandardError() { setTraceSink(&noteLine); }

}  // namespace vkstool
