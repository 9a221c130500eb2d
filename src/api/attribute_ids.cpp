// Attribute types as the object database's data types, typed tags, and
// attribute identifiers in the store's internal and external views.
//
// An attribute identifier is 16 bits: the attribute number in bits 0-12 and
// the array kind in bits 13-15.  A typed tag is 32 bits: a data type above an
// identifier.  The two views differ only for reference arrays: inside, a
// blob whose identifier carries array kind 6; outside, a data type of its own
// with array kind 0.

#include "frame/entry_frame.h"
#include "vksutils/vksutils.h"

namespace {

// The object database's data types that the attribute types map to: the
// database library's values, which this module only names.
constexpr uint16_t k_NeoLong = 0x5AC0;
constexpr uint16_t k_NeoULong = 0x58C0;
constexpr uint16_t k_NeoDouble = 0x68C0;
constexpr uint16_t k_NeoBlobUnicode = 0xB8C0;
constexpr uint16_t k_NeoIDSwizzler = 0x20C0;
constexpr uint16_t k_NeoGuid = 0xE0C1;
constexpr uint16_t k_NeoBlob = 0xE2C0;
// Reference arrays outside the store: a data type of their own.
constexpr uint16_t k_NeoReferenceArray = 0xEEC0;

// The array kind of a reference array inside the store.
constexpr uint16_t k_ReferenceArrayKind = 6;

struct TypeStorage {
    uint16_t internalDataType;
    uint16_t externalDataType;
    uint16_t internalArrayKind;
    uint16_t externalArrayKind;
};

// Indexed by the type code; row 0 also stands for every code beyond the
// table.
const TypeStorage k_TypeStorage[] = {
    {k_NeoBlob, k_NeoBlob, 0, 0},                               // unspecified
    {k_NeoLong, k_NeoLong, 0, 0},                               // i32
    {k_NeoULong, k_NeoULong, 0, 0},                             // u32
    {k_NeoDouble, k_NeoDouble, 0, 0},                           // f64
    {k_NeoBlobUnicode, k_NeoBlobUnicode, 0, 0},                 // string
    {k_NeoIDSwizzler, k_NeoIDSwizzler, 0, 0},                   // reference
    {k_NeoGuid, k_NeoGuid, 0, 0},                               // guid
    {k_NeoBlob, k_NeoBlob, 0, 0},                               // blob
    {k_NeoBlob, k_NeoBlob, 1, 1},                               // i32 array
    {k_NeoBlob, k_NeoBlob, 2, 2},                               // u32 array
    {k_NeoBlob, k_NeoBlob, 3, 3},                               // f64 array
    {k_NeoBlob, k_NeoBlob, 4, 4},                               // string array
    {k_NeoBlob, k_NeoReferenceArray, k_ReferenceArrayKind, 0},  // reference array
    {k_NeoBlob, k_NeoBlob, 5, 5},                               // guid array
    {k_NeoLong, k_NeoLong, 0, 0},                               // fast reference
};

constexpr uint32_t k_TypeCount = sizeof(k_TypeStorage) / sizeof(k_TypeStorage[0]);

constexpr uint32_t k_ArrayKindShift = 13;
constexpr uint32_t k_ArrayKindMask = 0xE000;
constexpr uint32_t k_AttributeNumberMask = 0x1FFF;

const TypeStorage& storageOf(vksAttributeType type) {
    const uint32_t code = static_cast<uint32_t>(type);
    return k_TypeStorage[code < k_TypeCount ? code : 0];
}

uint32_t dataTypeOf(uint32_t tag) { return tag >> 16; }

uint32_t arrayKindOf(uint32_t tag) { return (tag & k_ArrayKindMask) >> k_ArrayKindShift; }

// The number is not masked: bits above 12 that the caller passes stay.
uint16_t makeAttributeId(uint16_t number, uint16_t arrayKind) {
    return static_cast<uint16_t>(number | ((arrayKind << k_ArrayKindShift) & k_ArrayKindMask));
}

}  // namespace

extern "C" uint16_t vksAttributeTypeToInternalNeoDataType(vksAttributeType type) {
    return vksGuardedValue<uint16_t>(k_NeoBlob, [&] { return storageOf(type).internalDataType; });
}

extern "C" uint16_t vksAttributeTypeToExternalNeoDataType(vksAttributeType type) {
    return vksGuardedValue<uint16_t>(k_NeoBlob, [&] { return storageOf(type).externalDataType; });
}

extern "C" uint32_t vksNeoMakeTypedTag(uint16_t dataType, uint16_t attributeId) {
    return vksGuardedValue<uint32_t>(
        0, [&] { return (static_cast<uint32_t>(dataType) << 16) | attributeId; });
}

extern "C" int32_t vksIsNeoBlob(uint16_t dataType) {
    return vksGuardedValue<int32_t>(
        0, [&] { return (dataType == k_NeoBlobUnicode || dataType == k_NeoBlob) ? 1 : 0; });
}

extern "C" uint16_t vksMakeInternalAttributeID(uint16_t number, vksAttributeType type) {
    return vksGuardedValue<uint16_t>(
        number, [&] { return makeAttributeId(number, storageOf(type).internalArrayKind); });
}

extern "C" uint16_t vksMakeExternalAttributeID(uint16_t number, vksAttributeType type) {
    return vksGuardedValue<uint16_t>(
        number, [&] { return makeAttributeId(number, storageOf(type).externalArrayKind); });
}

extern "C" uint32_t vksAttributeIDExternalToInternal(uint32_t tag) {
    return vksGuardedValue<uint32_t>(tag, [&]() -> uint32_t {
        if (dataTypeOf(tag) != k_NeoReferenceArray) return tag;
        return (static_cast<uint32_t>(k_NeoBlob) << 16) |
               (static_cast<uint32_t>(k_ReferenceArrayKind) << k_ArrayKindShift) |
               (tag & k_AttributeNumberMask);
    });
}

extern "C" uint32_t vksAttributeIDInternalToExternal(uint32_t tag) {
    return vksGuardedValue<uint32_t>(tag, [&]() -> uint32_t {
        if (dataTypeOf(tag) != k_NeoBlob || arrayKindOf(tag) != k_ReferenceArrayKind) return tag;
        return (static_cast<uint32_t>(k_NeoReferenceArray) << 16) | (tag & k_AttributeNumberMask);
    });
}
