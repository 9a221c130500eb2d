// Binary resources: this platform keeps none, so there is never anything to
// hand out and nothing the caller passes is looked at.

#include "vksutils/vksutils.h"

extern "C" HRESULT vksGetBinaryResource(const WCHAR* /*componentFile*/,
                                        const WCHAR* /*resourceName*/, void** /*data*/,
                                        uint32_t* /*size*/) {
    return S_OK;
}
