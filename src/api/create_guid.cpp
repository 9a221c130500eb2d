// New GUIDs from the platform's RPC module.  The module is loaded on first
// use and stays loaded for the rest of the system's life; its UuidCreate is
// found once and then called directly.  No GUID is ever made by other means.

#include <atomic>

#include "foundation/osdep/shared_library.h"
#include "frame/entry_frame.h"
#include "system_paths/system_paths.h"
#include "vksutils/vksutils.h"

namespace {

typedef HRESULT (*GuidCreateFunction)(GUID* guid);

const char k_GuidCreateName[] = "UuidCreate";

}  // namespace

// The RPC module's UuidCreate once a call has loaded the module; null before
// that, and also after it when the module had none (each call then loads and
// looks again).  The first calls are not serialised: tasks that arrive
// together may each load the module and look the name up, and they store the
// same address, so the pointer is atomic and nothing else is shared.
std::atomic<GuidCreateFunction> g_GuidCreate{nullptr};

// The caller's pointer goes to UuidCreate unexamined, and its answer comes
// back unchanged.
extern "C" HRESULT vksCreateGuid(GUID* guid) {
    return vksGuarded([&]() -> HRESULT {
        GuidCreateFunction create = g_GuidCreate.load(std::memory_order_acquire);
        if (create == nullptr) {
            try {
                // unloadOnDestroy clear: the module outlives the object.
                const zq::vyn::osdep::SharedLibrary rpc(k_RpcModulePathWide, false, true);
                if (!rpc.isLoaded()) return VKS_E_RPC_MODULE_NOT_LOADED;
                create = reinterpret_cast<GuidCreateFunction>(
                    rpc.getFunctionPointer(k_GuidCreateName, true));
            } catch (...) {
                // No loader, or no memory to try with: the module is not
                // loaded, and the next call tries again.
                return VKS_E_RPC_MODULE_NOT_LOADED;
            }
            g_GuidCreate.store(create, std::memory_order_release);
        }
        if (create == nullptr) return VKS_E_UUID_CREATE_NOT_FOUND;
        return create(guid);
    });
}
