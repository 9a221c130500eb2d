// An output sink over a file descriptor, with its own buffer, that writes
// through the platform's write call, so that every byte of a file the
// library saves passes one place where a short or failing write is seen.
#ifndef VKSUTILS_INI_DOCUMENT_INI_FILE_SINK_H
#define VKSUTILS_INI_DOCUMENT_INI_FILE_SINK_H

#include <stddef.h>
#include <stdint.h>

struct IniFileSink;

// Null when memory ran out.
IniFileSink* iniFileSinkNew(int fd);
void iniFileSinkDispose(IniFileSink* sink);

// Adds bytes as they are.  0 or IniErrWrite.
int32_t iniFileSinkWrite(IniFileSink* sink, const char* bytes, size_t count);
// The line function of the writer over the sink: the text with each line
// feed turned into CR LF, then CR LF, as IniFileOutputFunc writes it.
int32_t iniFileSinkLine(void* sink, const char* text, size_t length);
// Writes what is buffered.  0 or IniErrWrite.
int32_t iniFileSinkFlush(IniFileSink* sink);

#endif  // VKSUTILS_INI_DOCUMENT_INI_FILE_SINK_H
