// Opening and saving managers by wide path.

#include "foundation/string_base.h"
#include "ini_mgr/vks_ini_mgr.h"

// The manager holds the file's lock until it is destroyed, and does not save by itself on closing.
HRESULT OpenIniMgr(const WCHAR* path, CvksIniMgr** manager) {
    if (path == nullptr || manager == nullptr) return E_POINTER;
    const zq::vyn::NarrowString narrow(path);
    *manager = new CvksIniMgr(narrow.c_str(), false, nullptr, false);
    return S_OK;
}

// The path is ignored: the manager saves to the one it was opened with.
HRESULT SaveIniMgr(const WCHAR* /*path*/, CvksIniMgr* manager) {
    if (manager == nullptr) return E_POINTER;
    return manager->Save();
}
