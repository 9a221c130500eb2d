// The names of the component types.

#include "registrar/registrar.h"

namespace {

// Both pointers advance while the units agree, so the last comparison is true only when both texts
// end together: "ab" against "abc" stops at 0 against 'c' and is unequal.
bool sameText(const WCHAR* a, const WCHAR* b) noexcept {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

}  // namespace

// The match is exact, case included; null and unknown text both give 0, the type of an empty
// component.
_vksComponentType CvksRegistrar::ComponentTypeFromText(const WCHAR* text) noexcept {
    if (text == nullptr) return static_cast<_vksComponentType>(0);
    if (sameText(text, DataDictionariesKey)) return vksDataDictionary;
    if (sameText(text, ObjectExpertsKey)) return vksObjectExpert;
    if (sameText(text, ResourceExpertsKey)) return vksResourceExpert;
    if (sameText(text, ProvidersKey)) return vksUIProvider;
    return static_cast<_vksComponentType>(0);
}

// Hands out the key itself, not a copy, so the caller must not release it.
const WCHAR* CvksRegistrar::ComponentTypeToText(_vksComponentType type) noexcept {
    switch (type) {
        case vksDataDictionary:
            return DataDictionariesKey;
        case vksObjectExpert:
            return ObjectExpertsKey;
        case vksResourceExpert:
            return ResourceExpertsKey;
        case vksUIProvider:
            return ProvidersKey;
        default:
            return nullptr;
    }
}
