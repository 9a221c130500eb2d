// Recording a data dictionary: its section in the registration file, its
// entry in "ZULComponents", the file written, and the registered record of
// the same identifier brought up to date.  A dictionary that is not
// registered yet joins the registry only when its section is next read.

#include <string.h>

#include "foundation/guid_text.h"
#include "registrar/component.h"
#include "registrar/component_record.h"
#include "registrar/didevur_registrar.h"
#include "registration/document_sets.h"
#include "registration/registration_layout.h"
#include "vksutils/vksutils.h"

using namespace vks_registration;
using zq::vyn::NarrowString;
using zq::vyn::osdep::MutexHolder;

namespace {

// The identifier as the file records it: the text form without braces.
void bareIdentifierText(const GUID& identifier, char (&text)[zq::vyn::k_GuidTextLength + 1]) {
    zq::vyn::formatGuidText(identifier, text);
    memmove(text, text + 1, zq::vyn::k_BareGuidTextLength);
    text[zq::vyn::k_BareGuidTextLength] = '\0';
}

// Replaces an owned string by a copy made beforehand.  A name that its
// component keeps for good is never released.
void replaceString(WCHAR*& field, WCHAR* copy, bool keep) {
    if (!keep) vksFree(field);
    field = copy;
}

}  // namespace

HRESULT CvksDidevurRegistrar::RegisterDataDictionary(_vksComponent2* record) {
    if (record == nullptr || record->name == nullptr) return E_POINTER;
    const NarrowString name(record->name);
    const NarrowString fileName(record->fileName);
    const NarrowString prefix(record->detail.dictionary.prefix);
    char identifier[zq::vyn::k_GuidTextLength + 1];
    bareIdentifierText(record->identifier, identifier);

    MutexHolder hold(RegistrarLock());
    IniHandle* handle = Document().handle();
    const char* section = name.c_str();
    const _vksDataDictionaryDetail& detail = record->detail.dictionary;
    vks_registration::setString(handle, k_ComponentsSection, section, section);
    vks_registration::setString(handle, section, k_IdentifierKey, identifier);
    vks_registration::setString(handle, section, k_FileNameKey, fileName.c_str());
    vks_registration::setUInt32(handle, section, k_SchemaVersionKey, detail.schemaVersion);
    vks_registration::setUInt32(handle, section, k_FragmentRegisteredKey, detail.fragmentRegistered);
    vks_registration::setUInt32(handle, section, k_LastInstalledSchemaVersionKey,
                 detail.lastInstalledSchemaVersion);
    vks_registration::setString(handle, section, k_PrefixKey, prefix.c_str());
    WriteRegistrationFile();
    UpdateRegisteredDictionary(*record);
    return S_OK;
}

// Under the registrar's lock.  The copies are made before anything is
// replaced, so that an exhausted heap leaves the registered record whole.
void CvksDidevurRegistrar::UpdateRegisteredDictionary(const _vksComponent2& record) {
    WithComponent(record.identifier, [&](CvksComponent& component) {
        WCHAR* name = CopyComponentString(record.name);
        WCHAR* fileName = CopyComponentString(record.fileName);
        WCHAR* prefix = CopyComponentString(record.detail.dictionary.prefix);
        if ((record.name != nullptr && name == nullptr) ||
            (record.fileName != nullptr && fileName == nullptr) ||
            (record.detail.dictionary.prefix != nullptr && prefix == nullptr)) {
            vksFree(name);
            vksFree(fileName);
            vksFree(prefix);
            throw std::bad_alloc();
        }
        const bool keepsName = CvksComponent::KeepsName(component.name);
        replaceString(component.name, name, keepsName);
        replaceString(component.fileName, fileName, false);
        _vksDataDictionaryDetail& detail = component.detail.dictionary;
        if (component.type == vksDataDictionary) {
            replaceString(detail.prefix, prefix, false);
        } else {
            // A component of another type owns no prefix; it is given one
            // only as a dictionary.
            vksFree(prefix);
        }
        if (component.type == vksDataDictionary) {
            detail.schemaVersion = record.detail.dictionary.schemaVersion;
            detail.fragmentRegistered = record.detail.dictionary.fragmentRegistered;
            detail.lastInstalledSchemaVersion = record.detail.dictionary.lastInstalledSchemaVersion;
        }
    });
}
