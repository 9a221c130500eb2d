// The registrar of a storage named by the caller.  Only the default storage
// has one: the shared registrar.

#include "frame/entry_frame.h"
#include "vksutils/vksutils.h"

// Which names denote the default storage is decided by vksIsDefaultStorage
// alone, defined once beside the other storage-name functions in src/api.
// The reference is weak so that the registrar builds and links on its own;
// in the module as shipped the definition is always there.  Without it only
// a null name selects the default storage.
extern "C" int32_t vksIsDefaultStorage(const WCHAR* storageName) __attribute__((weak));

namespace {

bool isDefaultStorage(const WCHAR* name) {
    if (name == nullptr) return true;
    return vksIsDefaultStorage != nullptr && vksIsDefaultStorage(name) == 1;
}

}  // namespace

extern "C" HRESULT vksGetNamedRegistrar2(const WCHAR* name, IvksRegistrar** registrar,
                                         void* reserved) {
    (void)reserved;
    if (registrar == nullptr) return E_POINTER;
    return vksGuarded([&]() -> HRESULT {
        if (isDefaultStorage(name)) return vksGetRegistrar(registrar);
        return E_FAIL;
    });
}

extern "C" HRESULT vksGetNamedRegistrar(const WCHAR* name, IvksRegistrar** registrar) {
    return vksGetNamedRegistrar2(name, registrar, nullptr);
}
