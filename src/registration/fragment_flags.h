// The "FragmentRegistered" flag of data dictionaries.  A merge flags every
// data dictionary section of a product file it merges with 23, whatever its
// identifier or schema version: the storage service registers the
// dictionary's schema fragment again and acknowledges it afterwards, which
// sets the flag back to 0.  What change detection reads of the registered
// section only feeds the warnings that tell of a damaged registration.
#ifndef VKSUTILS_REGISTRATION_FRAGMENT_FLAGS_H
#define VKSUTILS_REGISTRATION_FRAGMENT_FLAGS_H

#include "ini/ini.h"
#include "vksutils/vkstypes.h"

namespace vks_registration {

// Change detection of one section of a product document (narrow name).
// changed is true exactly for sections with "SchemaVersion"; the warnings of
// unreadable keys are traced on the way.  S_OK.
HRESULT hasDDChanged(IniHandle* registration, IniHandle* product, const char* section,
                     bool& changed);

// Sets every non-zero "FragmentRegistered" of a data dictionary's section to
// 0.  Answers whether any changed.
bool resetFragmentFlags(IniHandle* registration);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_FRAGMENT_FLAGS_H
