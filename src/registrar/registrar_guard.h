// The guard of the shared registrar.
//
// g_RegistrarGuard serialises the check-and-create of the one registrar the
// module hands out, its construction included, so that tasks asking at once
// get one object and the registration files are read once.  It is a
// recursive lock: vksGetRegistrar holds it while vksGetRegistrar2 takes it
// again.
//
// The lock is made while the module is loaded, before any exported function
// can be called, and destroyed (its memory released) when the module is
// unloaded.  Should the system have no semaphore to give at load, the
// pointer stays null and every function that needs the guard answers
// E_OUTOFMEMORY.
#ifndef VKSUTILS_REGISTRAR_REGISTRAR_GUARD_H
#define VKSUTILS_REGISTRAR_REGISTRAR_GUARD_H

#include "foundation/osdep/mutex.h"

extern zq::vyn::osdep::Mutex* g_RegistrarGuard;

#endif  // VKSUTILS_REGISTRAR_REGISTRAR_GUARD_H
