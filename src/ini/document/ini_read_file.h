// Reading a document from bytes held in memory.
#ifndef VKSUTILS_INI_DOCUMENT_INI_READ_FILE_H
#define VKSUTILS_INI_DOCUMENT_INI_READ_FILE_H

#include <stddef.h>
#include <stdint.h>

#include "ini/ini.h"

// Reads length bytes of a file's content held in memory, exactly as
// IniReadFile reads a file (byte-order marks included), but remembers no
// path.  0 or a result code.
int32_t iniReadMemory(IniHandle* handle, const char* bytes, size_t length);

#endif  // VKSUTILS_INI_DOCUMENT_INI_READ_FILE_H
