// CvksComponent and CvksDynComponent.

#include "registrar/component.h"

#include <string.h>

#include "foundation/c_heap.h"
#include "registrar/component_record.h"
#include "registrar/kept_texts.h"
#include "vksutils/vksutils.h"

namespace {

constexpr WCHAR k_MotionWord[] = u"Motion";
constexpr WCHAR k_ExpertWord[] = u"Expert";

// Whether word occurs in text, comparing code units exactly.
bool containsWord(const WCHAR* text, const WCHAR* word) noexcept {
    for (const WCHAR* start = text; *start != 0; ++start) {
        size_t i = 0;
        while (word[i] != 0 && start[i] == word[i]) ++i;
        if (word[i] == 0) return true;
    }
    return false;
}

}  // namespace

bool CvksComponent::KeepsName(const WCHAR* name) noexcept {
    return name != nullptr && containsWord(name, k_MotionWord) && containsWord(name, k_ExpertWord);
}

CvksComponent::CvksComponent() noexcept : _vksComponent2() {
    size = k_ComponentRecordSize;
    revision = k_EmptyComponentRevision;
}

CvksComponent::CvksComponent(const _vksComponent2& record, bool takeOver) : _vksComponent2() {
    if (!takeOver) {
        if (CopyComponentRecord(this, &record) != S_OK) zq::vyn::raiseOutOfMemory();
        return;
    }
    size = record.size;
    revision = record.revision;
    type = record.type;
    name = record.name;
    identifier = record.identifier;
    fileName = record.fileName;
    reserved64 = record.reserved64;
    reserved32 = record.reserved32;
    switch (record.type) {
        case vksDataDictionary:
            detail.dictionary = record.detail.dictionary;
            break;
        case vksObjectExpert:
        case vksUIProvider:
            detail.expert = record.detail.expert;
            break;
        case vksResourceExpert:
            detail.resource = record.detail.resource;
            break;
        default:
            break;
    }
}

CvksComponent::~CvksComponent() {
    const bool keepName = KeepsName(name);
    if (keepName) {
        KeepTextForGood(name);
    } else {
        vksFree(name);
    }
    vksFree(fileName);
    if (type == vksDataDictionary) {
        vksFree(detail.dictionary.reservedText1);
        vksFree(detail.dictionary.prefix);
        vksFree(detail.dictionary.reservedText2);
    } else if (type == vksResourceExpert) {
        if (keepName) {
            KeepTextForGood(detail.resource.pnp);
        } else {
            vksFree(detail.resource.pnp);
        }
    }
    type = static_cast<_vksComponentType>(0);
    name = nullptr;
    fileName = nullptr;
    reserved64 = 0;
    reserved32 = 0;
    memset(&identifier, 0, sizeof identifier);
}

CvksDynComponent::CvksDynComponent(uint32_t extra) noexcept : CvksComponent(), extraValue(extra) {}

CvksDynComponent::CvksDynComponent(const _vksComponent2& record, bool takeOver, uint32_t extra)
    : CvksComponent(record, takeOver), extraValue(extra) {}
