// The experts a start would index under a binding class, from the
// registration document it would hold: each expert of "ZULComponents" in
// the list's order, with the binding classes of its file as the module
// reads them (registration/binding_class_text.h).  An expert appears once
// per time its group names the class, as in the registrar's index.
#ifndef VKSTOOL_BINDING_INDEX_H
#define VKSTOOL_BINDING_INDEX_H

#include <vector>

#include "ini/ini.h"
#include "vksutils/vksenums.h"
#include "vksutils/vkstypes.h"

namespace vkstool {

std::vector<GUID> expertsServing(IniHandle* document, _vksComponentType type,
                                 const GUID& bindingClass);

}  // namespace vkstool

#endif  // VKSTOOL_BINDING_INDEX_H
