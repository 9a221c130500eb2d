// A file-backed registrar over a test's system directory.  Until the
// component reader is there, the registrar used here reads the sections of
// "ZULComponents" into the registry itself, as plainly as it can (type,
// name, identifier, file name and the dictionary's numbers), so that the
// registry operations can be followed through the file.
#ifndef VKS_TESTS_REGISTRAR_DIDEVUR_REGISTRAR_FIXTURE_H
#define VKS_TESTS_REGISTRAR_DIDEVUR_REGISTRAR_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/guid_text.h"
#include "registrar/component.h"
#include "registrar/didevur_registrar.h"
#include "registration/registration_layout.h"
#include "support/system_directory.h"

namespace vks_test {

class ReadingRegistrar : public CvksDidevurRegistrar {
public:
    explicit ReadingRegistrar(const char16_t* path) : CvksDidevurRegistrar(path) { Initialise(); }

    HRESULT ReadComponent(WCHAR* name) override {
        const zq::vyn::NarrowString section(name);
        IniHandle* handle = Document().handle();
        char text[64] = "";
        IniGetStringBuffer(handle, section.c_str(), "Identifier", text, sizeof text);
        _vksComponent2 record = {};
        if (!zq::vyn::parseBareGuidText(text, static_cast<uint32_t>(strlen(text)),
                                        record.identifier)) {
            return E_FAIL;
        }
        char fileName[260] = "";
        IniGetStringBuffer(handle, section.c_str(), "FileName", fileName, sizeof fileName);
        const zq::vyn::WideString wideFileName(fileName);
        record.size = 80;
        record.name = name;
        record.fileName = const_cast<WCHAR*>(wideFileName.c_str());
        record.type = IniEntryExists(handle, section.c_str(), "SchemaVersion") == 1
                          ? vksDataDictionary
                          : vksObjectExpert;
        if (record.type == vksDataDictionary) {
            IniGetUInt32(handle, section.c_str(), "SchemaVersion",
                         &record.detail.dictionary.schemaVersion);
            IniGetUInt32(handle, section.c_str(), "FragmentRegistered",
                         &record.detail.dictionary.fragmentRegistered);
        }
        InsertComponent(std::make_unique<CvksComponent>(record, false));
        return S_OK;
    }
};

// The registrar comes with one reference, released with the fixture.
struct RegistrarRef {
    void operator()(CvksDidevurRegistrar* registrar) const { registrar->Release(); }
};
using RegistrarHandle = std::unique_ptr<CvksDidevurRegistrar, RegistrarRef>;

template <typename Registrar = ReadingRegistrar>
RegistrarHandle construct() {
    Registrar* registrar = new Registrar(u"/c/zq-rt/system/vks.vkr");
    registrar->AddRef();
    return RegistrarHandle(registrar);
}

// The store's own dictionary.
constexpr GUID k_ZulDictionaryID = {
    0x790F6A90, 0xE0D8, 0x11D3, {0xAA, 0x15, 0x00, 0x50, 0x04, 0xD1, 0x31, 0xEE}};

// A record the registrar is asked to register; the strings stay the caller's.
inline _vksComponent2 recordOf(_vksComponentType type, WCHAR* name, WCHAR* fileName,
                               GUID identifier) {
    _vksComponent2 record = {};
    record.size = 80;
    record.type = type;
    record.name = name;
    record.fileName = fileName;
    record.identifier = identifier;
    return record;
}

inline std::u16string wide(const WCHAR* text) { return text ? std::u16string(text) : u"<null>"; }

}  // namespace vks_test

#endif  // VKS_TESTS_REGISTRAR_DIDEVUR_REGISTRAR_FIXTURE_H
