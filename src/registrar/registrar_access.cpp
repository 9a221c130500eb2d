// The shared registrar: made on first use, on the default registration file
// or on a path of the caller's, and handed out with one more reference to
// every caller.  The module keeps one reference of its own for as long as it
// is loaded, so the registrar is never destroyed while the module is loaded:
// that reference is a kept one, which no caller's Release can take.
// The registrar of a storage named by the caller is that one, for the
// default storage only.

#include <memory>

#include "foundation/osdep/mutex.h"
#include "foundation/osdep/path.h"
#include "frame/entry_frame.h"
#include "frame/trace.h"
#include "registrar/linux_registrar.h"
#include "registration/registration_layout.h"
#include "system_paths/system_paths.h"
#include "vksutils/vksutils.h"

using zq::vyn::WideString;
using zq::vyn::osdep::MutexHolder;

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

// The single registrar, with the module's reference.  Read and written only
// under g_RegistrarGuard.
IvksRegistrar* s_LinuxRegistrar = nullptr;

constexpr char k_NoDefaultPathMessage[] = "Could not get path to ZUL in vksGetRegistrar\n";

// "/c/zq-rt/system" with its closing "/" and the registration file's name.
WideString defaultRegistrationFile() {
    WideString path(k_SystemDirectoryNoSlash);
    zq::vyn::osdep::path::addTrailingSlash(path);
    path += vks_registration::k_RegistrationFileNameWide;
    return path;
}

// Constructs the registrar on path and keeps it in s_LinuxRegistrar, with
// the module's reference out of callers' reach: one Release too many, by
// any caller, would otherwise destroy the registrar under all the others.
// The construction reads and merges the registration files; an exhausted
// heap gives E_OUTOFMEMORY, any other exception E_FAIL, and s_LinuxRegistrar
// stays null so that a later call tries again.
HRESULT createSharedRegistrar(const WCHAR* path) {
    CvksLinuxRegistrar* created = nullptr;
    const HRESULT constructed = vksGuarded([&]() -> HRESULT {
        created = new CvksLinuxRegistrar(path);
        return S_OK;
    });
    if (FAILED(constructed)) return constructed;
    IvksRegistrar* shared = nullptr;
    const HRESULT hr =
        created->QueryInterface(IID_IvksRegistrar, reinterpret_cast<void**>(&shared));
    if (FAILED(hr)) {
        delete created;
        return hr;
    }
    created->KeepReference();
    s_LinuxRegistrar = shared;
    return S_OK;
}

}  // namespace

extern "C" HRESULT vksGetRegistrar(IvksRegistrar** registrar) {
    return vksGuarded([&]() -> HRESULT {
        if (g_RegistrarGuard == nullptr) return E_OUTOFMEMORY;
        MutexHolder hold(*g_RegistrarGuard);
        std::unique_ptr<WideString> path;
        try {
            path.reset(new WideString(defaultRegistrationFile()));
        } catch (...) {
            VKS_TRACE(TRACE_ERROR, k_NoDefaultPathMessage);
            return E_FAIL;
        }
        return vksGetRegistrar2(path->c_str(), registrar);
    });
}

extern "C" HRESULT vksGetRegistrar2(const WCHAR* path, IvksRegistrar** registrar) {
    if (path == nullptr) return vksGetRegistrar(registrar);
    if (registrar == nullptr) return E_POINTER;
    return vksGuarded([&]() -> HRESULT {
        if (g_RegistrarGuard == nullptr) return E_OUTOFMEMORY;
        MutexHolder hold(*g_RegistrarGuard);
        if (s_LinuxRegistrar == nullptr) {
            const HRESULT hr = createSharedRegistrar(path);
            if (FAILED(hr)) {
                *registrar = nullptr;
                return hr;
            }
        }
        s_LinuxRegistrar->AddRef();
        *registrar = s_LinuxRegistrar;
        return S_OK;
    });
}

extern "C" HRESULT vksGetOldRegistrar(const WCHAR* path, IvksRegistrar** registrar) {
    (void)path;
    (void)registrar;
    return E_NOTIMPL;
}

// Only the default storage has a registrar: the shared one.  Which names
// denote the default storage is decided by vksIsDefaultStorage alone, which
// answers 1 for a null name.
extern "C" HRESULT vksGetNamedRegistrar2(const WCHAR* name, IvksRegistrar** registrar,
                                         void* reserved) {
    (void)reserved;
    if (registrar == nullptr) return E_POINTER;
    return vksGuarded([&]() -> HRESULT {
        if (name == nullptr || vksIsDefaultStorage(name) == 1) return vksGetRegistrar(registrar);
        return E_FAIL;
    });
}

extern "C" HRESULT vksGetNamedRegistrar(const WCHAR* name, IvksRegistrar** registrar) {
    return vksGetNamedRegistrar2(name, registrar, nullptr);
}
