// The text form of a GUID: "{", Data1 as 8 hexadecimal digits, "-", Data2 as
// 4, "-", Data3 as 4, "-", Data4[0] and Data4[1] as 2 each, "-", Data4[2] to
// Data4[7] as 2 each, "}"; 38 units in all.  It is written with upper-case
// digits and read with digits of either case.  The fields are read and written
// as numbers, so the text never depends on the host's byte order.
//
// These work on plain buffers of narrow or 16-bit text, so that every caller
// (the exported conversions, the foundation's Guid class, the component
// readers) shares one reading and one writing of the form.
#ifndef VKSUTILS_FOUNDATION_GUID_TEXT_H
#define VKSUTILS_FOUNDATION_GUID_TEXT_H

#include <stdint.h>

#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {

// Units of the text form, braces included, terminator not.
constexpr uint32_t k_GuidTextLength = 38;
// Units of the text form without its braces.
constexpr uint32_t k_BareGuidTextLength = 36;

// Writes the text form and a terminating 0: out must hold
// k_GuidTextLength + 1 units.
void formatGuidText(const GUID& guid, char16_t* out);
void formatGuidText(const GUID& guid, char* out);

// Reads the strict text form from the `length` units at text (no terminator
// needed).  Answers false, leaving guid unchanged, unless the units are
// exactly the text form.
bool parseGuidText(const char16_t* text, uint32_t length, GUID& guid);
bool parseGuidText(const char* text, uint32_t length, GUID& guid);

// The same for the form without braces (k_BareGuidTextLength units).
bool parseBareGuidText(const char16_t* text, uint32_t length, GUID& guid);
bool parseBareGuidText(const char* text, uint32_t length, GUID& guid);

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_GUID_TEXT_H
