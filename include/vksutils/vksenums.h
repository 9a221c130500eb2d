/*
 * The enumerations that cross the module boundary.  Both are 32 bits wide, so
 * that any 32-bit value can be passed where one is expected: in C++ they have
 * a fixed underlying type, in C they are 32-bit typedefs with the same
 * enumerators.
 */
#ifndef VKSUTILS_VKSENUMS_H
#define VKSUTILS_VKSENUMS_H

#include "vksutils/vkstypes.h"

/* Laid out by hand: a formatter reads the macros' braces as blocks. */
/* clang-format off */
#ifdef __cplusplus
#define VKS_ENUM_BEGIN(name, base) enum name : base {
#define VKS_ENUM_END(name, base) };
#else
#define VKS_ENUM_BEGIN(name, base) typedef base name; enum {
#define VKS_ENUM_END(name, base) };
#endif

/* The attribute types of the store's objects. */
VKS_ENUM_BEGIN(vksAttributeType, uint32_t)
    vksUnspecifiedType = 0,
    vksI32Type = 1,
    vksU32Type = 2,
    vksF64Type = 3,
    vksStringType = 4,
    vksReferenceType = 5,
    vksGuidType = 6,
    vksBlobType = 7,
    vksI32ArrayType = 8,
    vksU32ArrayType = 9,
    vksF64ArrayType = 10,
    vksStringArrayType = 11,
    vksReferenceArrayType = 12,
    vksGuidArrayType = 13,
    vksFastReferenceType = 14
VKS_ENUM_END(vksAttributeType, uint32_t)

/* The kinds of installed component; 0, 1 and 3 are not used. */
VKS_ENUM_BEGIN(_vksComponentType, int32_t)
    vksDataDictionary = 2,
    vksObjectExpert = 4,
    vksResourceExpert = 5,
    vksUIProvider = 6
VKS_ENUM_END(_vksComponentType, int32_t)
/* clang-format on */

#undef VKS_ENUM_BEGIN
#undef VKS_ENUM_END

#endif /* VKSUTILS_VKSENUMS_H */
