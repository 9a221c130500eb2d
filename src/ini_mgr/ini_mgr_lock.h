// The lock a manager holds on its settings file: the named event of the
// file's lock name (ini_mgr_lock_name.h), automatic and created set.
//
// A file of the lock's name that is no lock this user may take (another
// user's, no regular file, a symbolic link, another layout: anybody can put
// one there) stops every call on the settings file at once, and so does a
// lock file that cannot be made, /dev/shm being full.  Either is written as
// one error trace line that names the lock file and what to do, since
// nothing the calls do lets them through again: an operator must remove the
// planted file or make room in /dev/shm.  The store is stopped first: a lock
// file removed while a call holds it lets the next caller make a new one and
// come in beside that call, and the store's own lock files lie beside the
// planted one.  An exhausted heap is no operator's to mend, and is left to
// the caller's answer.
#ifndef VKSUTILS_INI_MGR_INI_MGR_LOCK_H
#define VKSUTILS_INI_MGR_INI_MGR_LOCK_H

#include <optional>

#include "foundation/osdep/named_event.h"

// Opens the lock of the settings file at path into lock and waits for it;
// the lock is held when this returns.  Raises as NamedEvent's constructor
// and wait do, with lock left empty.
void iniMgrTakeLock(const char* path, std::optional<zq::vyn::osdep::NamedEvent>& lock);

#endif  // VKSUTILS_INI_MGR_INI_MGR_LOCK_H
