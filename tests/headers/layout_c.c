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

    layout.componentSize = sizeof(_vksComponent2);
    layout.componentAlign = _Alignof(_vksComponent2);
    layout.offsetRevision = offsetof(_vksComponent2, revision);
    layout.offsetType = offsetof(_vksComponent2, type);
    layout.offsetName = offsetof(_vksComponent2, name);
    layout.offsetIdentifier = offsetof(_vksComponent2, identifier);
    layout.offsetFileName = offsetof(_vksComponent2, fileName);
    layout.offsetReserved64 = offsetof(_vksComponent2, reserved64);
    layout.offsetReserved32 = offsetof(_vksComponent2, reserved32);
    layout.offsetDetail = offsetof(_vksComponent2, detail);
    layout.offsetSchemaVersion = offsetof(_vksComponent2, detail.dictionary.schemaVersion);
    layout.offsetReservedText1 = offsetof(_vksComponent2, detail.dictionary.reservedText1);
    layout.offsetPrefix = offsetof(_vksComponent2, detail.dictionary.prefix);
    layout.offsetFragmentRegistered =
        offsetof(_vksComponent2, detail.dictionary.fragmentRegistered);
    layout.offsetReservedText2 = offsetof(_vksComponent2, detail.dictionary.reservedText2);
    layout.offsetLastInstalledSchemaVersion =
        offsetof(_vksComponent2, detail.dictionary.lastInstalledSchemaVersion);
    layout.offsetValue1 = offsetof(_vksComponent2, detail.expert.value1);
    layout.offsetValue2 = offsetof(_vksComponent2, detail.expert.value2);
    layout.offsetPnp = offsetof(_vksComponent2, detail.resource.pnp);

#define VKS_SLOT(table, slot) (offsetof(table, slot) / sizeof(void (*)(void)))
    layout.registrarVtblSlots = sizeof(IvksRegistrarVtbl) / sizeof(void (*)(void));
    layout.registrar2VtblSlots = sizeof(IvksRegistrar2Vtbl) / sizeof(void (*)(void));
    layout.enumVtblSlots = sizeof(IvksEnumComponentVtbl) / sizeof(void (*)(void));
    layout.slotGetConfigurationPath = VKS_SLOT(IvksRegistrar2Vtbl, GetConfigurationPath);
    layout.slotRegisterComponent = VKS_SLOT(IvksRegistrar2Vtbl, RegisterComponent);
    layout.slotUnregisterComponent = VKS_SLOT(IvksRegistrar2Vtbl, UnregisterComponent);
    layout.slotGetComponent = VKS_SLOT(IvksRegistrar2Vtbl, GetComponent);
    layout.slotEnumComponents = VKS_SLOT(IvksRegistrar2Vtbl, EnumComponents);
    layout.slotSetStorageClientCacheSize = VKS_SLOT(IvksRegistrar2Vtbl, SetStorageClientCacheSize);
    layout.slotGetSnapshotPath = VKS_SLOT(IvksRegistrar2Vtbl, GetSnapshotPath);
    layout.slotSetSnapshotPath = VKS_SLOT(IvksRegistrar2Vtbl, SetSnapshotPath);
    layout.slotNext = VKS_SLOT(IvksEnumComponentVtbl, Next);
    layout.slotSkip = VKS_SLOT(IvksEnumComponentVtbl, Skip);
    layout.slotReset = VKS_SLOT(IvksEnumComponentVtbl, Reset);
    layout.slotClone = VKS_SLOT(IvksEnumComponentVtbl, Clone);
#undef VKS_SLOT
    return layout;
}
