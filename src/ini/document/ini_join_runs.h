// The runs of numbered entries ("base Line0001", "base Line0002", ...) a
// long value was written as, and joining them back into one entry.
#ifndef VKSUTILS_INI_DOCUMENT_INI_JOIN_RUNS_H
#define VKSUTILS_INI_DOCUMENT_INI_JOIN_RUNS_H

#include <stddef.h>
#include <stdint.h>

#include "ini/ini.h"

// The number of a numbered key ("base Line0001" is 1) and the length of its
// base, or -1 for a key that is not one.
int64_t iniKeyNumber(const char* key, size_t* baseLength);

// Joins the runs of numbered entries of every section into one entry each.
// 0 or IniErrNoMemory (the run being joined then stays as it was).
int32_t IniJoinLineRuns(IniHandle* handle);

#endif  // VKSUTILS_INI_DOCUMENT_INI_JOIN_RUNS_H
