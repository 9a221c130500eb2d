// The trace-control file "vkstrace.txt" of the system directory and the
// trace word its contents give: the module reads its word from it, and the
// command-line tool reads the same file the same way to learn what the user
// asked for.
#ifndef VKSUTILS_FOUNDATION_TRACE_FILE_H
#define VKSUTILS_FOUNDATION_TRACE_FILE_H

#include <stdint.h>

constexpr char k_TraceFileName[] = "vkstrace.txt";

// The word of the contents "%u %u": two unsigned decimal numbers separated
// by white space, each as the 32-bit C library's strtoul reads it (so a
// number past 4294967295 is 4294967295), giving first | second << 4; a
// number that is missing or cannot be read counts as 0.  text ends at its
// terminator.
uint32_t traceWordOfText(const char* text);

// The word of the trace-control file at path (a board path), read as every
// file the module reads: a regular file only, without waiting, its first
// 4096 bytes.  0 when there is no such regular file.
uint32_t readTraceFile(const char* path);

#endif  // VKSUTILS_FOUNDATION_TRACE_FILE_H
