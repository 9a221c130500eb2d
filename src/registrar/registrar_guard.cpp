// Making the registrar guard at load and destroying it at unload.

#include "registrar/registrar_guard.h"

#include <new>

zq::vyn::osdep::Mutex* g_RegistrarGuard = nullptr;

namespace {

// The module's static initialisation makes the guard, its static
// destruction (at unload) destroys it.  Nothing may be holding it then: the
// module is unloaded only once no task runs in it.
struct RegistrarGuardLifetime {
    RegistrarGuardLifetime() noexcept {
        try {
            g_RegistrarGuard = new zq::vyn::osdep::Mutex;
        } catch (...) {
            g_RegistrarGuard = nullptr;
        }
    }
    ~RegistrarGuardLifetime() {
        delete g_RegistrarGuard;
        g_RegistrarGuard = nullptr;
    }
};

RegistrarGuardLifetime s_registrarGuardLifetime;

}  // namespace
