// The operations of IvksDowngradeRegistrar: listing and removing the data
// dictionaries of a previous installation.  They look at the disk anew on
// every call and touch neither the registry nor the registration document,
// so they take no lock.

#include "frame/entry_frame.h"
#include "frame/trace.h"
#include "registrar/didevur_registrar.h"
#include "registrar/previous_dictionaries.h"

namespace {

constexpr char k_PortcfgRemoveMessage[] =
    "Error: Portcfg options specified for didevur registrar remove previous dictionaries.";

}  // namespace

HRESULT CvksDidevurRegistrar::GetPrevDictsLastFolder(PathList& list) {
    return vksGuarded([&]() -> HRESULT { return listPreviousDictionaries(list); });
}

HRESULT CvksDidevurRegistrar::GetPreviousDictionaries(const _vksStartupOptions* options, ULONG* count,
                                                    WCHAR*** paths) {
    (void)options;
    if (count == nullptr || paths == nullptr) return S_OK;
    return vksGuarded([&]() -> HRESULT {
        PathList list;
        const HRESULT listed = GetPrevDictsLastFolder(list);
        if (FAILED(listed)) return listed;
        return handOutPreviousDictionaries(list, listed, count, paths);
    });
}

// The previous dictionaries of a start with Portcfg options are not this
// registrar's to remove.
HRESULT CvksDidevurRegistrar::RemovePreviousDictionaries(const _vksStartupOptions* options) {
    if (options != nullptr && (options->flags & VKS_STARTUP_PORTCFG_OPTIONS) != 0) {
        VKS_TRACE(TRACE_ERROR, k_PortcfgRemoveMessage);
        return E_FAIL;
    }
    return vksGuarded([&]() -> HRESULT {
        PathList list;
        const HRESULT listed = GetPrevDictsLastFolder(list);
        if (FAILED(listed)) return listed;
        return removePreviousDictionaryFiles(list, listed);
    });
}
