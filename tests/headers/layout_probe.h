/* Sizes and offsets as a C translation unit sees them. */
#ifndef VKS_TESTS_HEADERS_LAYOUT_PROBE_H
#define VKS_TESTS_HEADERS_LAYOUT_PROBE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

struct VksLayout {
    size_t guidSize;
    size_t data4Offset;
    size_t wcharSize;
    size_t hresultSize;
    size_t attributeTypeSize;
    size_t componentTypeSize;
    size_t unknownVtblSlots;
    long long eFail;
};

struct VksLayout vksLayoutAsSeenByC(void);

#ifdef __cplusplus
}
#endif

#endif
