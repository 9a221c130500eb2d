// Records for the registrar's tests: built over literals (the caller's
// strings, which the registrar must copy), compared field by field.
#ifndef VKS_TESTS_REGISTRAR_RECORD_SUPPORT_H
#define VKS_TESTS_REGISTRAR_RECORD_SUPPORT_H

#include <string.h>

#include <string>

#include "vksutils/vksregistrar.h"

namespace vks_test {

inline GUID guidOf(uint32_t data1, uint8_t last = 0) {
    GUID guid = {data1, 0x1181, 0x11D4, {0xAA, 0x1E, 0x00, 0x50, 0x04, 0xD1, 0x31, last}};
    return guid;
}

inline WCHAR* literal(const char16_t* text) { return const_cast<WCHAR*>(text); }

// The text of a record's string, or "<null>".
inline std::u16string textOf(const WCHAR* text) { return text ? std::u16string(text) : u"<null>"; }

// A record of the given type with every field the type has set; the strings
// point at literals.
inline _vksComponent2 makeRecord(_vksComponentType type, const char16_t* name, const GUID& id) {
    _vksComponent2 record;
    memset(&record, 0, sizeof record);
    record.size = VKS_COMPONENT2_SIZE;
    record.revision = 3;
    record.type = type;
    record.name = literal(name);
    record.identifier = id;
    record.fileName = literal(u"/c/zq-rt/system/component.out");
    record.reserved64 = 0x0102030405060708ull;
    record.reserved32 = 0x0A0B0C0Du;
    switch (type) {
        case vksDataDictionary:
            record.detail.dictionary.schemaVersion = 41;
            record.detail.dictionary.reservedText1 = literal(u"first reserved");
            record.detail.dictionary.prefix = literal(u"vk");
            record.detail.dictionary.fragmentRegistered = 23;
            record.detail.dictionary.reservedText2 = literal(u"second reserved");
            record.detail.dictionary.lastInstalledSchemaVersion = 40;
            break;
        case vksObjectExpert:
        case vksUIProvider:
            record.detail.expert.value1 = 0xDEAD;
            record.detail.expert.value2 = 0xBEEF;
            break;
        case vksResourceExpert:
            record.detail.resource.pnp = literal(u"PCI\\VEN_1234");
            break;
        default:
            break;
    }
    return record;
}

// Every string field a record can have, whatever its type claims.
inline bool ownsNoStrings(const _vksComponent2& record) {
    _vksComponentDetail zero;
    memset(&zero, 0, sizeof zero);
    return record.name == nullptr && record.fileName == nullptr &&
           memcmp(&record.detail, &zero, sizeof zero) == 0;
}

}  // namespace vks_test

#endif  // VKS_TESTS_REGISTRAR_RECORD_SUPPORT_H
