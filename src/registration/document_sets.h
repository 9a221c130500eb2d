// Sets of the registration document that cannot be passed over.  The INI
// library answers a set that ran out of memory with IniErrNoMemory and
// leaves the document without the entry.  Going on would write a file that
// lacks it: a product recorded as merged is never merged again, and defaults
// that reached the file are never given again, so the entry would be lost
// for good.  These sets raise std::bad_alloc instead, which ends the
// operation before anything more is written: a construction ends (and the
// next one merges the product again), an interface method answers
// E_OUTOFMEMORY through its entry frame.
#ifndef VKSUTILS_REGISTRATION_DOCUMENT_SETS_H
#define VKSUTILS_REGISTRATION_DOCUMENT_SETS_H

#include <stdint.h>

#include <new>

#include "ini/ini.h"

namespace vks_registration {

// The answer of a call of the INI library, unless it says memory ran out:
// the module's one place that turns IniErrNoMemory into std::bad_alloc, for
// sets as for reads that a part missing would make wrong.
inline int32_t unlessOutOfMemory(int32_t answer) {
    if (answer == IniErrNoMemory) throw std::bad_alloc();
    return answer;
}

inline void setString(IniHandle* document, const char* section, const char* key, const char* text) {
    unlessOutOfMemory(IniSetString(document, section, key, text));
}

inline void setUInt32(IniHandle* document, const char* section, const char* key, uint32_t value) {
    unlessOutOfMemory(IniSetUInt32(document, section, key, value));
}

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_DOCUMENT_SETS_H
