// The module's one trace writer.  Every subsystem reports its errors and
// warnings here; whether a line is written depends on the trace word read
// once from "vkstrace.txt" in the system directory.
#ifndef VKSUTILS_FRAME_TRACE_H
#define VKSUTILS_FRAME_TRACE_H

#include <stdint.h>

// The severities, the line capacity and VKS_SOURCE_FILE.
#include "foundation/trace_sink.h"

// Writes "file(line) : trace 0 thread: message\n" to standard output in one
// output call, when the level passes the trace word.  A percent sign in the
// message is written as itself.  A null file or message is written as "".
void TraceMessage(uint32_t level, const char* file, int32_t line, const char* message);

// Traces a message from the place that writes it.
#define VKS_TRACE(level, message) TraceMessage((level), VKS_SOURCE_FILE, __LINE__, (message))

#endif  // VKSUTILS_FRAME_TRACE_H
