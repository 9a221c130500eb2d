// The name of the lock of a settings file: its path without "/", "\", ":"
// and ".", upper-cased, so /c/zq-rt/system/vksjar.ini gives
// CZQ-RTSYSTEMVKSJARINI.  Every module that locks the same path so shares
// the lock.
#ifndef VKSUTILS_INI_MGR_INI_MGR_LOCK_NAME_H
#define VKSUTILS_INI_MGR_INI_MGR_LOCK_NAME_H

#include <stddef.h>

#include <string>

std::string iniMgrLockName(const char* path);

// The same into out, terminated, for a caller that keeps it on its stack;
// false, with out unspecified, when it needs more than size bytes.
bool iniMgrLockNameIn(const char* path, char* out, size_t size);

#endif  // VKSUTILS_INI_MGR_INI_MGR_LOCK_NAME_H
