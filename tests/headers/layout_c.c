/* A C caller of the public headers. */
#include "headers/layout_probe.h"
#include "vksutils/vksutils.h"

struct VksLayout vksLayoutAsSeenByC(void) {
    struct VksLayout layout;
    GUID guid = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
    (void)guid;
    layout.guidSize = sizeof(GUID);
    layout.data4Offset = offsetof(GUID, Data4);
    layout.wcharSize = sizeof(WCHAR);
    layout.hresultSize = sizeof(HRESULT);
    layout.attributeTypeSize = sizeof(vksAttributeType);
    layout.componentTypeSize = sizeof(_vksComponentType);
    layout.unknownVtblSlots = sizeof(IUnknownVtbl) / sizeof(void (*)(void));
    layout.eFail = E_FAIL;
    return layout;
}
