// The registrar of a storage named by the caller.  Only the default storage
// has one: the shared registrar.  Which names denote the default storage is
// decided by vksIsDefaultStorage alone, which answers 1 for a null name.

#include "frame/entry_frame.h"
#include "vksutils/vksutils.h"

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
