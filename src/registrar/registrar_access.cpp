// The shared registrar: made on first use, on the default registration file
// or on a path of the caller's, and handed out with one more reference to
// every caller.  The module keeps one reference of its own for as long as it
// is loaded, so the registrar is never destroyed while the module is loaded.

#include <memory>
#include <new>

#include "foundation/osdep/path.h"
#include "frame/entry_frame.h"
#include "frame/system_paths.h"
#include "frame/trace.h"
#include "registrar/linux_registrar.h"
#include "registration/registration_layout.h"
#include "registrar/registrar_guard.h"
#include "vksutils/vksutils.h"

using zq::vyn::WideString;
using zq::vyn::osdep::MutexHolder;

namespace {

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

// Constructs the registrar on path and keeps it in s_LinuxRegistrar.  The
// construction reads and merges the registration files; an exhausted heap
// gives E_OUTOFMEMORY, any other exception E_FAIL, and s_LinuxRegistrar stays
// null so that a later call tries again.
HRESULT createSharedRegistrar(const WCHAR* path) {
    CvksLinuxRegistrar* created = nullptr;
    try {
        created = new CvksLinuxRegistrar(path);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
    IvksRegistrar* shared = nullptr;
    const HRESULT hr =
        created->QueryInterface(IID_IvksRegistrar, reinterpret_cast<void**>(&shared));
    if (FAILED(hr)) {
        delete created;
        return hr;
    }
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
