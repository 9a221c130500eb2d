// What a start gives a registration document it cannot read, most often
// because the file does not exist yet, before it merges the products: the
// store's configuration file in the system directory, schema version 0 and
// the store's own data dictionary "vksdd".  The registrar applies them when
// it is built, and a program that shows what the next start would build
// applies the same, so both hold the same document.
#ifndef VKSUTILS_REGISTRATION_REGISTRATION_DEFAULTS_H
#define VKSUTILS_REGISTRATION_REGISTRATION_DEFAULTS_H

#include "ini/ini.h"
#include "vksutils/vkstypes.h"

namespace vks_registration {

// ZulDictionaryID: the identifier of the store's own data dictionary.
constexpr GUID k_StoreDictionaryIdentifier = {
    0x790F6A90, 0xE0D8, 0x11D3, {0xAA, 0x15, 0x00, 0x50, 0x04, 0xD1, 0x31, 0xEE}};

// Sets the defaults in the document; writing it is the caller's.  Raises
// std::bad_alloc.
void applyRegistrationDefaults(IniHandle* document);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_REGISTRATION_DEFAULTS_H
