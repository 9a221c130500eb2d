// The index of experts by binding class.

#include "registrar/binding_classes.h"

#include "vksutils/vksutils.h"

// An identifier without a table entry adds nothing. Otherwise each class becomes the key of its
// own entry, which lets copyComponentsForBindingClass search by class.
void indexBindingClasses(const BindingClassTable& table, const GUID& identifier,
                         BindingClassIndex& index) {
    const auto entry = table.find(identifier);
    if (entry == table.end()) return;
    for (const GUID& bindingClass : entry->second) {
        index.insert(BindingClassIndex::value_type(bindingClass, identifier));
    }
}

// The outputs are set to 0 and null first and filled only once the array is complete, so a failing
// return never hands out a partial result.
HRESULT copyComponentsForBindingClass(const BindingClassIndex& index, const GUID& bindingClass,
                                      ULONG* count, GUID** identifiers) {
    *count = 0;
    *identifiers = nullptr;
    const auto range = index.equal_range(bindingClass);
    // The range is walked twice, once to size the array and once to fill it.
    size_t found = 0;
    for (auto it = range.first; it != range.second; ++it) ++found;
    if (found == 0) return VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS;
    if (found > 0xFFFFFFFFu / sizeof(GUID)) return E_OUTOFMEMORY;
    GUID* array = static_cast<GUID*>(vksAlloc(static_cast<uint32_t>(found * sizeof(GUID))));
    if (array == nullptr) return E_OUTOFMEMORY;
    size_t i = 0;
    for (auto it = range.first; it != range.second; ++it) array[i++] = it->second;
    *identifiers = array;
    *count = static_cast<ULONG>(found);
    return S_OK;
}
