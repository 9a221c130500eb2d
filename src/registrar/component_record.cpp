// Deep copies and releases of component records, and the export by which a
// caller releases a record the registrar filled.

#include "registrar/component_record.h"

#include <string.h>

#include "frame/wide_result.h"
#include "vksutils/vksutils.h"

namespace {

// A dictionary owns three strings of its detail and a resource expert one;
// the other types own none there.
void clearOwnedDetail(_vksComponent2* record) noexcept {
    memset(&record->detail, 0, sizeof record->detail);
}

// Copies one optional string into *copy; false when the heap ran out.
bool copyInto(WCHAR** copy, const WCHAR* text) noexcept {
    *copy = CopyComponentString(text);
    return text == nullptr || *copy != nullptr;
}

// Step 4: the detail of the record's type.  On failure whatever was copied
// is released again and the detail left without strings.
bool copyDetail(_vksComponent2* destination, const _vksComponent2* source) noexcept {
    switch (source->type) {
        case vksDataDictionary: {
            const _vksDataDictionaryDetail& from = source->detail.dictionary;
            _vksDataDictionaryDetail& to = destination->detail.dictionary;
            clearOwnedDetail(destination);
            to.schemaVersion = from.schemaVersion;
            to.fragmentRegistered = from.fragmentRegistered;
            to.lastInstalledSchemaVersion = from.lastInstalledSchemaVersion;
            if (copyInto(&to.reservedText1, from.reservedText1) &&
                copyInto(&to.prefix, from.prefix) &&
                copyInto(&to.reservedText2, from.reservedText2)) {
                return true;
            }
            vksFree(to.reservedText1);
            vksFree(to.prefix);
            vksFree(to.reservedText2);
            clearOwnedDetail(destination);
            return false;
        }
        case vksObjectExpert:
        case vksUIProvider:
            destination->detail.expert = source->detail.expert;
            return true;
        case vksResourceExpert:
            clearOwnedDetail(destination);
            return copyInto(&destination->detail.resource.pnp, source->detail.resource.pnp);
        default:
            // A type without detail: the common fields only.  The destination's
            // detail is cleared so that it never looks like owned strings.
            clearOwnedDetail(destination);
            return true;
    }
}

}  // namespace

WCHAR* CopyComponentString(const WCHAR* text) noexcept { return zq::vyn::newWideText(text); }

HRESULT CopyComponentRecord(_vksComponent2* destination, const _vksComponent2* source) noexcept {
    if (destination == nullptr || source == nullptr) return E_POINTER;
    destination->size = source->size;
    destination->revision = source->revision;

    WCHAR* name = CopyComponentString(source->name);
    WCHAR* fileName = CopyComponentString(source->fileName);
    if ((source->name != nullptr && name == nullptr) ||
        (source->fileName != nullptr && fileName == nullptr)) {
        vksFree(name);
        vksFree(fileName);
        destination->name = nullptr;
        destination->fileName = nullptr;
        clearOwnedDetail(destination);
        return E_OUTOFMEMORY;
    }
    destination->name = name;
    destination->fileName = fileName;

    destination->type = source->type;
    destination->identifier = source->identifier;
    destination->reserved64 = source->reserved64;
    destination->reserved32 = source->reserved32;

    if (!copyDetail(destination, source)) {
        vksFree(destination->name);
        vksFree(destination->fileName);
        destination->name = nullptr;
        destination->fileName = nullptr;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void ReleaseComponentRecord(_vksComponent2* record) noexcept {
    if (record == nullptr) return;
    vksFree(record->name);
    vksFree(record->fileName);
    switch (record->type) {
        case vksDataDictionary:
            vksFree(record->detail.dictionary.reservedText1);
            vksFree(record->detail.dictionary.prefix);
            vksFree(record->detail.dictionary.reservedText2);
            break;
        case vksResourceExpert:
            vksFree(record->detail.resource.pnp);
            break;
        default:
            break;
    }
}

// How a caller gives back the strings of a record that the registrar filled.
extern "C" HRESULT vksutilsFreeComponent2(_vksComponent2* record) {
    ReleaseComponentRecord(record);
    return S_OK;
}
