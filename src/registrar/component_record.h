// Deep copy and release of component records.  Every string a record owns
// is its own block of the module heap (vksAlloc / vksFree) holding the text
// and its terminating 0 unit; which strings a record owns follows from its
// type alone (see _vksComponent2).
#ifndef VKSUTILS_REGISTRAR_COMPONENT_RECORD_H
#define VKSUTILS_REGISTRAR_COMPONENT_RECORD_H

#include "vksutils/vksregistrar.h"

// The value of `size` in every record the registrar builds.
constexpr uint32_t k_ComponentRecordSize = VKS_COMPONENT2_SIZE;

// revision of an empty component.
constexpr uint32_t k_EmptyComponentRevision = 0xFFFFFFFFu;

// A fresh copy of text from the module heap; null for null text, and null
// when the heap is exhausted (tell the two apart by the source).
WCHAR* CopyComponentString(const WCHAR* text) noexcept;

// Fills destination with a deep copy of source: every field, and fresh
// copies of the strings that source's type owns.  E_OUTOFMEMORY when a copy
// cannot be made; destination then owns no strings (every string field of it
// is null, its detail all zero) and nothing is leaked.  Whatever destination
// held before is overwritten, never released.  S_OK otherwise.
HRESULT CopyComponentRecord(_vksComponent2* destination, const _vksComponent2* source) noexcept;

// Releases the strings that the record owns by its type.  The pointers are
// left as they were: a record must not be released twice.  Null is ignored.
void ReleaseComponentRecord(_vksComponent2* record) noexcept;

#endif  // VKSUTILS_REGISTRAR_COMPONENT_RECORD_H
