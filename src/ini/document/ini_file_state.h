// The file a handle remembers: its path and its modification time when it
// was last read or written.
#ifndef VKSUTILS_INI_DOCUMENT_INI_FILE_STATE_H
#define VKSUTILS_INI_DOCUMENT_INI_FILE_STATE_H

#include <time.h>

#include "ini/document/ini_document.h"

// Remembers path (at most k_IniMaxPath characters; callers refuse longer
// ones first) and the modification time.
void iniRememberFile(IniHandle* handle, const char* path, time_t modificationTime);

#endif  // VKSUTILS_INI_DOCUMENT_INI_FILE_STATE_H
