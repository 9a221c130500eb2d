// CvksComponent and CvksDynComponent.

#include "registrar/component.h"

#include <stdint.h>
#include <string.h>

#include <new>
#include <string>

#include "foundation/c_heap.h"
#include "registrar/component_record.h"
#include "registrar/kept_texts.h"
#include "vksutils/vksutils.h"

namespace {

constexpr WCHAR k_MotionWord[] = u"Motion";
constexpr WCHAR k_ExpertWord[] = u"Expert";

// Whether word occurs in text, comparing code units exactly.
bool containsWord(const WCHAR* text, const WCHAR* word) noexcept {
    // The inner loop cannot run past the text, because its terminator differs from any remaining
    // unit of the word.
    for (const WCHAR* start = text; *start != 0; ++start) {
        size_t i = 0;
        while (word[i] != 0 && start[i] == word[i]) ++i;
        if (word[i] == 0) return true;
    }
    return false;
}

// The string fields a record owns by its type, in the order a component
// made by Copy lays them out behind itself; answers how many there are.
constexpr size_t k_MostOwnedStrings = 5;

// Works for const and non-const records alike. Two records of the same type give the same order,
// which lets Copy pair source and target by index. Slots from the returned count on are not set; a
// data dictionary fills all five.
template <typename Record, typename Field>
size_t ownedStrings(Record& record, Field* (&fields)[k_MostOwnedStrings]) {
    size_t count = 0;
    fields[count++] = &record.name;
    fields[count++] = &record.fileName;
    if (record.type == vksDataDictionary) {
        fields[count++] = &record.detail.dictionary.reservedText1;
        fields[count++] = &record.detail.dictionary.prefix;
        fields[count++] = &record.detail.dictionary.reservedText2;
    } else if (record.type == vksResourceExpert) {
        fields[count++] = &record.detail.resource.pnp;
    }
    return count;
}

}  // namespace

// Both words must occur, in any order and with exact case: "MotionXExpert" is kept, "motionExpert"
// is not. Copy and the destructor must agree on this answer, since it decides who may free the
// name.
bool CvksComponent::KeepsName(const WCHAR* name) noexcept {
    return name != nullptr && containsWord(name, k_MotionWord) && containsWord(name, k_ExpertWord);
}

CvksComponent::CvksComponent() noexcept : _vksComponent2() {
    size = k_ComponentRecordSize;
    revision = k_EmptyComponentRevision;
}

// Without takeOver the strings are duplicated. With it only the pointers are copied, nothing is
// allocated, and the destructor will release them, so the record's owner must not release them
// too.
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
    // Decided before the name is released, because the choice for pnp further down still depends
    // on it.
    const bool keepName = KeepsName(name);
    // A kept text is always a block of its own: Copy lays out behind itself
    // neither a name that is kept nor a resource expert's pnp, and a name set
    // later is a block of its own.
    if (keepName) {
        KeepTextForGood(name);
    } else {
        ReleaseString(name);
    }
    ReleaseString(fileName);
    if (type == vksDataDictionary) {
        ReleaseString(detail.dictionary.reservedText1);
        ReleaseString(detail.dictionary.prefix);
        ReleaseString(detail.dictionary.reservedText2);
    } else if (type == vksResourceExpert) {
        if (keepName) {
            KeepTextForGood(detail.resource.pnp);
        } else {
            ReleaseString(detail.resource.pnp);
        }
    }
    // The type is cleared only now, since it selected which detail strings to release.
    type = static_cast<_vksComponentType>(0);
    name = nullptr;
    fileName = nullptr;
    reserved64 = 0;
    reserved32 = 0;
    memset(&identifier, 0, sizeof identifier);
}

// The class declares an operator new with a TextRoom, which hides the global one, so the ordinary
// form has to be declared as well.
void* CvksComponent::operator new(size_t size) { return ::operator new(size); }

void* CvksComponent::operator new(size_t size, TextRoom room) {
    // Dividing the remaining space avoids an overflow in the sum: 10 units add 20 bytes to size.
    if (room.textUnits > (SIZE_MAX - size) / sizeof(WCHAR)) throw std::bad_alloc();
    return ::operator new(size + room.textUnits * sizeof(WCHAR));
}

void CvksComponent::operator delete(void* block) noexcept { ::operator delete(block); }

// Called by the language when a constructor throws after the matching operator new, so the block
// is not leaked.
void CvksComponent::operator delete(void* block, TextRoom) noexcept { ::operator delete(block); }

// Meaningful only for a component that Copy made with text room; in a derived object this address
// belongs to its own members.
const WCHAR* CvksComponent::TextBehind() const noexcept {
    return reinterpret_cast<const WCHAR*>(reinterpret_cast<const char*>(this) +
                                          sizeof(CvksComponent));
}

// A text inside the room behind the component is part of the component's own block and goes with
// it; passing it to vksFree would free an address that was never allocated separately.
void CvksComponent::ReleaseString(WCHAR* text) noexcept {
    const WCHAR* behind = TextBehind();
    if (m_textUnits != 0 && text >= behind && text < behind + m_textUnits) return;
    vksFree(text);
}

std::unique_ptr<CvksComponent> CvksComponent::Copy(const _vksComponent2& record) {
    // Texts that may be kept for good stay blocks of their own.
    if (KeepsName(record.name) || record.type == vksResourceExpert) {
        return std::unique_ptr<CvksComponent>(new CvksComponent(record, false));
    }
    WCHAR* const* owned[k_MostOwnedStrings];
    const size_t count = ownedStrings(record, owned);
    size_t units = 0;
    for (size_t i = 0; i < count; ++i) {
        // Each string counts with its terminator: "Foo" and "Foo.dll" need 4 + 8 = 12 units.
        if (*owned[i] != nullptr) units += std::char_traits<char16_t>::length(*owned[i]) + 1;
    }
    // m_textUnits holds 32 bits, and a truncated count would make ReleaseString misjudge the texts
    // at the end.
    if (units > UINT32_MAX) throw std::bad_alloc();
    // The component takes the record's pointers over, then each string is
    // copied behind it; nothing between can fail.
    std::unique_ptr<CvksComponent> component(new (TextRoom{units}) CvksComponent(record, true));
    component->m_textUnits = static_cast<uint32_t>(units);
    WCHAR* text = const_cast<WCHAR*>(component->TextBehind());
    WCHAR** copies[k_MostOwnedStrings];
    ownedStrings(*component, copies);
    for (size_t i = 0; i < count; ++i) {
        // The field already holds null from the record, so it needs no room and no change.
        if (*owned[i] == nullptr) continue;
        const size_t length = std::char_traits<char16_t>::length(*owned[i]) + 1;
        memcpy(text, *owned[i], length * sizeof(WCHAR));
        *copies[i] = text;
        text += length;
    }
    return component;
}

CvksDynComponent::CvksDynComponent(uint32_t extra) noexcept : CvksComponent(), extraValue(extra) {}

// The extra value is no part of the record and is passed separately; takeOver governs the strings
// as in the base class.
CvksDynComponent::CvksDynComponent(const _vksComponent2& record, bool takeOver, uint32_t extra)
    : CvksComponent(record, takeOver), extraValue(extra) {}
