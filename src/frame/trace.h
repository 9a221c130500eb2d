// The module's one trace writer.  Every subsystem reports its errors and
// warnings here; whether a line is written depends on the trace word read
// once from "vkstrace.txt" in the system directory.
#ifndef VKSUTILS_FRAME_TRACE_H
#define VKSUTILS_FRAME_TRACE_H

#include <stdint.h>

// Severities, in bits 0-1 of a level word; bits 4-11 of a detail message's
// level word are its categories.
constexpr uint32_t TRACE_ERROR = 1;
constexpr uint32_t TRACE_WARNING = 2;
constexpr uint32_t TRACE_DETAIL = 3;

// Lines are formatted into a buffer of this many bytes; a longer line is cut
// and still ends with its newline.
constexpr uint32_t k_TraceLineCapacity = 1024;

// Writes "file(line) : trace 0 thread: message\n" to standard output in one
// output call, when the level passes the trace word.  A percent sign in the
// message is written as itself.  A null file or message is written as "".
void TraceMessage(uint32_t level, const char* file, int32_t line, const char* message);

#if defined(__FILE_NAME__)
#define VKS_SOURCE_FILE __FILE_NAME__
#else
#define VKS_SOURCE_FILE __FILE__
#endif

// Traces a message from the place that writes it.
#define VKS_TRACE(level, message) TraceMessage((level), VKS_SOURCE_FILE, __LINE__, (message))

#endif  // VKSUTILS_FRAME_TRACE_H
