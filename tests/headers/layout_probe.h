/* Sizes and offsets as a C translation unit sees them. */
#ifndef VKS_TESTS_HEADERS_LAYOUT_PROBE_H
#define VKS_TESTS_HEADERS_LAYOUT_PROBE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Carries layout figures from a C function to the C++ tests. It uses only size_t and long long, so
   it does not depend on the types being measured. */
struct VksLayout {
    size_t guidSize;
    size_t data4Offset;
    size_t wcharSize;
    size_t hresultSize;
    size_t attributeTypeSize;
    size_t componentTypeSize;
    size_t unknownVtblSlots;
    /* Signed and wider than 32 bits, so a negative and an unsigned E_FAIL stay distinct. */
    long long eFail;

    /* The component record. */
    size_t componentSize;
    size_t componentAlign;
    size_t offsetRevision, offsetType, offsetName, offsetIdentifier, offsetFileName;
    size_t offsetReserved64, offsetReserved32, offsetDetail;
    /* Counted from the start of the record, not of its detail. */
    size_t offsetSchemaVersion, offsetReservedText1, offsetPrefix, offsetFragmentRegistered;
    size_t offsetReservedText2, offsetLastInstalledSchemaVersion;
    size_t offsetValue1, offsetValue2, offsetPnp;

    /* Slots of the registrar's and the enumerator's function tables. */
    size_t registrarVtblSlots, registrar2VtblSlots, enumVtblSlots;
    size_t slotGetConfigurationPath, slotRegisterComponent, slotUnregisterComponent;
    size_t slotGetComponent, slotEnumComponents, slotSetStorageClientCacheSize;
    size_t slotGetSnapshotPath, slotSetSnapshotPath;
    size_t slotNext, slotSkip, slotReset, slotClone;
};

/* Needs C linkage, because it is compiled as C and called from C++. */
struct VksLayout vksLayoutAsSeenByC(void);

#ifdef __cplusplus
}
#endif

#endif
