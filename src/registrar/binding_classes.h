// Binding classes: which experts serve which binding class.
//
// The registrar reads each component file's binding classes
// (registration/binding_class_text.h) once, while it is constructed, into a
// BindingClassTable kept in a cache under the file name, and indexes every
// expert it reads by the classes of its group.  After construction the three
// structures are only read, so they need no lock of their own.
#ifndef VKSUTILS_REGISTRAR_BINDING_CLASSES_H
#define VKSUTILS_REGISTRAR_BINDING_CLASSES_H

#include <stdint.h>

#include <map>

#include "foundation/guid_order.h"
#include "foundation/string_base.h"
#include "registration/binding_class_text.h"
#include "registration/registration_layout.h"
#include "vksutils/vkstypes.h"

using vks_registration::BindingClassList;
using vks_registration::BindingClassTable;
using vks_registration::bindingClassGroupText;
using vks_registration::parseBindingClasses;

// Binding class -> identifier of an expert that serves it.  Every pair
// inserted is kept, duplicates included, and pairs of one class keep the
// order in which they were inserted (a multimap inserts at the end of the
// range of equal keys).
typedef std::multimap<GUID, GUID> BindingClassIndex;

// A file name looked up in the cache without a string made of it.
struct FileNameKey {
    const WCHAR* text;
    uint32_t length;
};

// File names compare exactly, without folding case; a key compares as the
// string of its units.
struct FileNameOrder {
    using is_transparent = void;
    bool operator()(const zq::vyn::WideString& a, const zq::vyn::WideString& b) const {
        return a.compare(b) < 0;
    }
    bool operator()(const zq::vyn::WideString& a, const FileNameKey& b) const {
        return zq::vyn::string_detail::compareUnits(a.c_str(), a.size(), b.text, b.length) < 0;
    }
    bool operator()(const FileNameKey& a, const zq::vyn::WideString& b) const {
        return zq::vyn::string_detail::compareUnits(a.text, a.length, b.c_str(), b.size()) < 0;
    }
};

// Component file (as the record's fileName holds it) -> the table read from
// that file's sections.
typedef std::map<zq::vyn::WideString, BindingClassTable, FileNameOrder> BindingClassCache;

// What a registrar knows of binding classes: one index per kind of expert
// and the tables read per component file.  Filled while the registrar is
// constructed, only read afterwards.
struct BindingClassIndexes {
    BindingClassIndex resourceExperts;
    BindingClassIndex objectExperts;
    BindingClassCache cache;
};

// The name of the key that holds the groups.
using vks_registration::k_BindingClassesKey;

// Adds (class, identifier) for every class of the identifier's entry in the
// table, in order; an identifier without an entry adds nothing.
void indexBindingClasses(const BindingClassTable& table, const GUID& identifier,
                         BindingClassIndex& index);

// The identifiers of every pair of the index whose class is bindingClass, in
// index order, as a new array of the module heap that the caller releases
// with vksFree.  The outputs hold 0 and null until the array is made.
// Answers S_OK, VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS when no pair has the
// class, E_OUTOFMEMORY when the array cannot be allocated.
HRESULT copyComponentsForBindingClass(const BindingClassIndex& index, const GUID& bindingClass,
                                      ULONG* count, GUID** identifiers);

#endif  // VKSUTILS_REGISTRAR_BINDING_CLASSES_H
