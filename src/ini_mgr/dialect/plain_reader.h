// Reading a settings file in the INI manager's dialect without being a
// manager: no lock is taken, a missing file is not created, no ".bad" copy
// is kept and the file's permission bits are left alone, so a reader that
// must change nothing (the command-line tool's look at a controller) can
// read what the store's files hold while the store runs or is stopped.
//
// What it answers is the text of the file as a manager reads it
// (ini_mgr_document.h), with one difference: a manager does not take in a
// file it may not update and then holds nothing of it; the plain reader
// reads such a file all the same, as it is there to show the file.
#ifndef VKSUTILS_INI_MGR_DIALECT_PLAIN_READER_H
#define VKSUTILS_INI_MGR_DIALECT_PLAIN_READER_H

#include "foundation/osdep/file_read.h"
#include "ini_mgr/dialect/ini_mgr_document.h"

// Reads the settings file at path (a path of the board) into sections,
// which hold nothing else afterwards (nothing at all unless the answer is
// Read or ReadInPart: ReadInPart when the reading stopped at a fault of the
// text).  Raises std::bad_alloc.
FileRead iniMgrReadPlain(const char* path, IniMgrSections& sections);

#endif  // VKSUTILS_INI_MGR_DIALECT_PLAIN_READER_H
