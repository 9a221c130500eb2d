// Where the layers below the module's frame write their errors and warnings.
// The INI library and the registration format trace through a sink they are
// handed rather than through the module's trace writer, so that a program
// (the command-line tool) can link them without a second trace word of its
// own: the module hands them TraceMessage when it loads, the tool its own.
// Until a sink is set, their lines go nowhere.
#ifndef VKSUTILS_FOUNDATION_TRACE_SINK_H
#define VKSUTILS_FOUNDATION_TRACE_SINK_H

#include <stdint.h>

// Severities, in bits 0-1 of a level word; bits 4-11 of a detail message's
// level word are its categories.
constexpr uint32_t TRACE_ERROR = 1;
constexpr uint32_t TRACE_WARNING = 2;
constexpr uint32_t TRACE_DETAIL = 3;

// Lines are formatted into a buffer of this many bytes; a longer line is cut
// and still ends with its newline.
constexpr uint32_t k_TraceLineCapacity = 1024;

// (level, source file, line, message): what a sink is handed.
typedef void (*TraceSink)(uint32_t level, const char* file, int32_t line, const char* message);

// Sets the sink; null sends lines nowhere.  Set it before any other task
// can trace, as the module does at load.
void setTraceSink(TraceSink sink);

// Hands one line to the sink.
void traceToSink(uint32_t level, const char* file, int32_t line, const char* message);

#if defined(__FILE_NAME__)
#define VKS_SOURCE_FILE __FILE_NAME__
#else
#define VKS_SOURCE_FILE __FILE__
#endif

// Traces a message through the sink, from the place that writes it.
#define VKS_SINK_TRACE(level, message) traceToSink((level), VKS_SOURCE_FILE, __LINE__, (message))

#endif  // VKSUTILS_FOUNDATION_TRACE_SINK_H
