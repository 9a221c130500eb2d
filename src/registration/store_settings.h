// The settings of the store that the registrar interface exposes, kept in
// section "ZUL" of the registration document: the configuration file's
// path, the schema version and the storage server's cache size.  These
// functions read and change the document only; the registrar writes the
// file after a change, and guards the document with its lock.
#ifndef VKSUTILS_REGISTRATION_STORE_SETTINGS_H
#define VKSUTILS_REGISTRATION_STORE_SETTINGS_H

#include <stdint.h>

#include "foundation/string_base.h"
#include "ini/ini.h"

namespace vks_registration {

// The configuration file's path as callers are told it: the fallback
// "c:\zq-rt\system\config3.vks" when none is stored, the system directory's
// file for the bare name "config3.vks" (in any case), else the stored value.
// Values count up to 259 characters.  Raises std::bad_alloc.
zq::vyn::WideString configurationPathOf(IniHandle* document);

// Stores path as "ConfigFile", the bare name in the system directory.  A
// stored value equal to path, without regard to case, is left as it is:
// answers whether the document changed.  Raises std::bad_alloc.
bool storeConfigurationPath(IniHandle* document, const zq::vyn::NarrowString& path);

// A number of the section, or fallback when it is absent or not a number.
uint32_t storeNumberOf(IniHandle* document, const char* key, uint32_t fallback);

// Stores a number unless the section holds that number already: answers
// whether the document changed.  Raises std::bad_alloc.
bool storeNumberUnlessEqual(IniHandle* document, const char* key, uint32_t value);

// Stores a number.  Raises std::bad_alloc.
void storeNumber(IniHandle* document, const char* key, uint32_t value);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_STORE_SETTINGS_H
