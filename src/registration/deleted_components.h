// Dropping the components of product files that have disappeared.  A
// component stays registered as long as the product file that brought it
// exists; when it is gone, its section, its "ZULComponents" entry, the
// product's stamp and digest and the contents entries that tie them together
// are removed from the document, and the file is written once for them all.
#ifndef VKSUTILS_REGISTRATION_DELETED_COMPONENTS_H
#define VKSUTILS_REGISTRATION_DELETED_COMPONENTS_H

#include <stdint.h>

#include "ini/ini.h"
#include "registration/registration_document.h"
#include "registration/registration_steps.h"
#include "vksutils/vkstypes.h"

namespace vks_registration {

// Walks the contents section and hands each entry to
// steps.removeComponentsIfFileDoesNotExist, then removes the keys the steps
// put on the removal list and, when there were any, asks for one write
// (steps.writeRegistrationFile).  S_OK.
HRESULT removeDeletedComponents(IniHandle* registration, RegistrationSteps& steps);

// The step for one contents entry: nothing while the product file exists.
// Otherwise the entry's component and the product's stamps and digest are
// removed, and the keys of the entry's document entries put on the removal
// list, which the caller removes and writes.
void removeComponentsIfFileDoesNotExist(RegistrationDocument& document, const char* name,
                                        const char* productPath, KeyList& removal, int32_t first,
                                        int32_t last);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_DELETED_COMPONENTS_H
