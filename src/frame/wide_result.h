// Texts that the module hands to its callers: new wide strings of the module
// heap, which the caller releases with vksFree.  The heap takes a 32-bit
// byte count, so a text of 2^31 - 1 units or more is never handed out.
#ifndef VKSUTILS_FRAME_WIDE_RESULT_H
#define VKSUTILS_FRAME_WIDE_RESULT_H

#include <stddef.h>

#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {

// Widens `length` narrow characters, one unit per byte, into a new text of
// length + 1 units with its terminator.  Null when the heap has no room.
WCHAR* newWideText(const char* narrow, size_t length) noexcept;

// Copies `length` wide units into a new text with its terminator.  Null when
// the heap has no room.
WCHAR* newWideText(const char16_t* wide, size_t length) noexcept;

// A copy of a terminated text; null for null text, and null when the heap
// has no room (tell the two apart by the source).
WCHAR* newWideText(const char16_t* text) noexcept;

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FRAME_WIDE_RESULT_H
