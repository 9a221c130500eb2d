// Binding classes: which experts serve which binding class.
//
// An expert declares the binding classes it serves under "BINDING_CLASSES"
// in its section of the registration file, as groups separated by ":":
//
//     {component}:N:{class 1}:...:{class N}
//
// The text read for one component file holds the groups of every section
// that names that file, so it may hold several groups.  The registrar reads
// each file's text once, while it is constructed, into a BindingClassTable
// kept in a cache under the file name, and indexes every expert it reads by
// the classes of its group.  After construction the three structures are
// only read, so they need no lock of their own.
#ifndef VKSUTILS_REGISTRAR_BINDING_CLASSES_H
#define VKSUTILS_REGISTRAR_BINDING_CLASSES_H

#include <stdint.h>

#include <map>

#include "foundation/guid_order.h"
#include "foundation/string_base.h"
#include "foundation/vector.h"
#include "registration/registration_layout.h"
#include "vksutils/vkstypes.h"

// The binding classes of one component, in the order the text lists them.
typedef zq::vyn::Vector<GUID> BindingClassList;

// Component identifier -> its binding classes, in the GUID order.
typedef std::map<GUID, BindingClassList> BindingClassTable;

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

// Reads a terminated binding-classes text into the table, left to right:
//   1. the next ":" ends the component's identifier; without one, or when it
//      is the last character, the rest of the text is ignored;
//   2. the next field is the count N (strtol in base 10 as the 32-bit C
//      library reads it; not a number gives 0, a negative count 0);
//   3. each of the next N fields is a binding class; when the text ends
//      first, the group keeps the classes read and parsing ends;
//   4. the list is stored under the identifier, replacing the list of an
//      earlier group with the same identifier.
// An identifier or class that is not GUID text (braced or not) reads as the
// all-zero GUID.  A value that ends with ":" ignores its last, empty field.
// Parsing never fails and never reads past the terminator.
void parseBindingClasses(const char* text, BindingClassTable& table);

// The group text of one component, as expert registration writes it: the
// braced identifier, ":" and the number of classes, then ":" and each class
// braced, in the list's order.
zq::vyn::NarrowString bindingClassGroupText(const GUID& identifier,
                                            const BindingClassList& classes);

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
