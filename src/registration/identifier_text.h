// Component identifiers as the registration file holds them: GUID text with
// or without its braces.  The registrar writes dictionaries' identifiers
// without braces and experts' with them, and accepts both everywhere.
#ifndef VKSUTILS_REGISTRATION_IDENTIFIER_TEXT_H
#define VKSUTILS_REGISTRATION_IDENTIFIER_TEXT_H

#include <stdint.h>

#include "vksutils/vkstypes.h"

// The GUID of the `length` characters at text, read as the exported
// vksGuidFromString reads text: one that holds a "{" must be exactly the
// braced form of 38 characters, any other exactly the 36 characters without
// braces.  Anything else, the empty text included, is the all-zero GUID.
GUID identifierFromText(const char* text, uint32_t length);

// The same for a terminated text; null is the empty text.
GUID identifierFromText(const char* text);

#endif  // VKSUTILS_REGISTRATION_IDENTIFIER_TEXT_H
