// The writer's inside: documents are written to a line function that is
// told each line's length, so that a sink of the library's own need not
// measure what the writer has just built.
#ifndef VKSUTILS_INI_DOCUMENT_INI_WRITER_H
#define VKSUTILS_INI_DOCUMENT_INI_WRITER_H

#include <stddef.h>
#include <stdint.h>

#include "ini/ini.h"

// (sink, text of one line, terminated, and its length) -> 0 or a negative
// code; the function adds the line end.
typedef int32_t (*IniLineFunction)(void* sink, const char* text, size_t length);

// IniWrite over a line function.
int32_t iniWriteLines(const IniHandle* handle, IniLineFunction line, void* sink);

#endif  // VKSUTILS_INI_DOCUMENT_INI_WRITER_H
