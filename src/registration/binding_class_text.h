// Binding classes as the registration file holds them.
//
// An expert declares the binding classes it serves under "BINDING_CLASSES"
// in its section of the registration file, as groups separated by ":":
//
//     {component}:N:{class 1}:...:{class N}
//
// The text read for one component file holds the groups of every section
// that names that file, so it may hold several groups.  Reading it changes
// nothing and keeps no state: the registrar records the experts it reads by
// these groups, and a program that shows what a start would record reads
// them the same way.
#ifndef VKSUTILS_REGISTRATION_BINDING_CLASS_TEXT_H
#define VKSUTILS_REGISTRATION_BINDING_CLASS_TEXT_H

#include <stdint.h>

#include <map>

#include "foundation/guid_order.h"
#include "foundation/string_base.h"
#include "foundation/vector.h"
#include "registration/string_resource_collector.h"
#include "vksutils/vkstypes.h"

namespace vks_registration {

// The binding classes of one component, in the order the text lists them.
typedef zq::vyn::Vector<GUID> BindingClassList;

// Component identifier -> its binding classes, in the GUID order.
typedef std::map<GUID, BindingClassList> BindingClassTable;

// What parsing hands out, group by group and left to right: the group's
// identifier, then each of its classes, then the end of the group.
class BindingClassGroupSink {
public:
    virtual void beginGroup(const GUID& identifier) = 0;
    virtual void addClass(const GUID& bindingClass) = 0;
    virtual void endGroup() = 0;

protected:
    ~BindingClassGroupSink() = default;
};

// Reads a terminated binding-classes text of length bytes, left to right:
//   1. the next ":" ends the component's identifier; without one, or when it
//      is the last character, the rest of the text is ignored;
//   2. the next field is the count N (strtol in base 10 as the 32-bit C
//      library reads it; not a number gives 0, a negative count 0);
//   3. each of the next N fields is a binding class; when the text ends
//      first, the group keeps the classes read and parsing ends;
//   4. the group ends, with the classes it was given.
// An identifier or class that is not GUID text (braced or not) reads as the
// all-zero GUID.  A value that ends with ":" ignores its last, empty field.
// Parsing never fails and never reads past the terminator.
void readBindingClassGroups(const char* text, uint32_t length, BindingClassGroupSink& sink);

// Reads a terminated text into the table as readBindingClassGroups reads it,
// each group's list stored under its identifier, replacing the list of an
// earlier group with the same identifier.  A null text reads as empty.
void parseBindingClasses(const char* text, BindingClassTable& table);

// The group text of one component, as expert registration writes it: the
// braced identifier, ":" and the number of classes, then ":" and each class
// braced, in the list's order.
zq::vyn::NarrowString bindingClassGroupText(const GUID& identifier, const GUID* classes,
                                            uint32_t count);
zq::vyn::NarrowString bindingClassGroupText(const GUID& identifier,
                                            const BindingClassList& classes);

// The separator of the groups read for one file, and the most bytes read.
constexpr char k_BindingClassGroupSeparator[] = ":";
constexpr int32_t k_BindingClassesTextLimit = 1024;

// The "BINDING_CLASSES" of every section of the indexed document that names
// the component file, joined with ":", parsed into the table (a file of the
// previous installation is described by that installation's file, which is
// the caller's to read).  Answers false when no section holds any.
bool collectBindingClasses(const ComponentFileIndex& files, const char* componentFile,
                           BindingClassTable& table);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_BINDING_CLASS_TEXT_H
