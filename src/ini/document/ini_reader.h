// What both readers share: the step that turns one delivered line into a
// section or an entry of the document, and the work done once a read ends.
#ifndef VKSUTILS_INI_DOCUMENT_INI_READER_H
#define VKSUTILS_INI_DOCUMENT_INI_READER_H

#include <stddef.h>
#include <stdint.h>

#include "ini/document/ini_document.h"

struct IniDocumentBuilder {
    IniHandle* handle;
    // Where the entries of this read go: the section of the last header read,
    // null before the first (entries there are ignored).
    IniSection* section;
    // The line texts belong to the document's arena and stay: names, keys and
    // values are cut out of them in place instead of being copied.
    bool inPlace;
};

// Adds one line (length bytes, no line end) with its line number.  0 or
// IniErrNoMemory.
int32_t iniBuildLine(IniDocumentBuilder* builder, char* line, size_t length, int32_t lineNumber);

// Ends a read, whether it succeeded or not: joins numbered runs, sorts a
// sorted document, and trims the lists.  0 or IniErrNoMemory.
int32_t iniFinishRead(IniHandle* handle);

#endif  // VKSUTILS_INI_DOCUMENT_INI_READER_H
