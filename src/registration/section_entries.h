// The entries of one section of an INI document, as the merge reads them:
// in the document's order, each with its key and the text its value stands
// for (values are stored escaped), cut at 1023 characters.  An entry that
// cannot be read is passed over.
#ifndef VKSUTILS_REGISTRATION_SECTION_ENTRIES_H
#define VKSUTILS_REGISTRATION_SECTION_ENTRIES_H

#include <stdint.h>

#include <functional>

#include "ini/ini.h"
#include "registration/registration_layout.h"

namespace vks_registration {

// The value handed to visit lives in a buffer of k_ValueLimit + 1 bytes that
// visit may change; visit must not change the document.  Returns the number
// of entries of the section.
int32_t forEachSectionEntry(
    IniHandle* document, const char* section,
    const std::function<void(int32_t position, const char* key, char* value)>& visit);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_SECTION_ENTRIES_H
