// Texts that the conversions hand to their callers: new wide strings of the
// module heap, which the caller releases with vksFree.
#ifndef VKSUTILS_API_WIDE_RESULT_H
#define VKSUTILS_API_WIDE_RESULT_H

#include <stddef.h>

#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {

// Widens `length` narrow characters, one unit per byte, into a new text of
// length + 1 units with its terminator.  Null when the heap has no room.
WCHAR* newWideText(const char* narrow, size_t length);

// Copies `length` wide units into a new text with its terminator.  Null when
// the heap has no room.
WCHAR* newWideText(const char16_t* wide, size_t length);

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_API_WIDE_RESULT_H
