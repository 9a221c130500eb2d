// An INI document owned by the object that holds it: disposed with that
// object, and also when the object's own construction ends in an exception
// after the document was made, when no destructor of the object runs.
#ifndef VKSUTILS_REGISTRATION_OWNED_INI_HANDLE_H
#define VKSUTILS_REGISTRATION_OWNED_INI_HANDLE_H

#include <memory>

#include "ini/ini.h"

namespace vks_registration {

struct IniDisposer {
    void operator()(IniHandle* handle) const { IniDispose(handle); }
};

using OwnedIniHandle = std::unique_ptr<IniHandle, IniDisposer>;

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_OWNED_INI_HANDLE_H
