// The lock a manager holds on its settings file: the named event of the
// file's lock name (ini_mgr_lock_name.h), automatic and created set.
//
// A file of the lock's name that is no lock this user may take (another
// user's, no regular file, a symbolic link, another layout: anybody can put
// one there) stops every call on the settings file at once.  Its name is
// then written as an error trace line with what to do, since nothing but
// removing it lets the calls through again.
#ifndef VKSUTILS_INI_MGR_INI_MGR_LOCK_H
#define VKSUTILS_INI_MGR_INI_MGR_LOCK_H

#include <memory>

#include "foundation/osdep/named_event.h"

// Raises as NamedEvent's constructor does.
std::unique_ptr<zq::vyn::osdep::NamedEvent> iniMgrOpenLock(const char* path);

#endif  // VKSUTILS_INI_MGR_INI_MGR_LOCK_H
