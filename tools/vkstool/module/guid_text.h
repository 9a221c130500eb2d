// GUID text as the tool's users type it: braced or not, digits of either
// case.  The module's parser answers the null GUID for text it does not
// accept; the tool tells that apart from a null GUID spelled out.
#ifndef VKSTOOL_GUID_TEXT_H
#define VKSTOOL_GUID_TEXT_H

#include <string>

#include "vksutils/vkstypes.h"

namespace vkstool {

// The GUID of the text, through vksGuidFromString; a text that is not a GUID
// raises UsageError naming `what` ("class GUID", say).
GUID parseGuid(const std::string& text, const std::string& what);

// "{8-4-4-4-12}" in upper case, through vksGuidToString.
std::string guidText(const GUID& guid);

bool isNullGuid(const GUID& guid);

}  // namespace vkstool

#endif  // VKSTOOL_GUID_TEXT_H
