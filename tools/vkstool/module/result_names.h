// The names of the result codes the module answers, for messages and JSON.
#ifndef VKSTOOL_RESULT_NAMES_H
#define VKSTOOL_RESULT_NAMES_H

#include <string>

#include "vksutils/vkstypes.h"

namespace vkstool {

// "E_FAIL" for 0x80004005 and so on; a code without a name is written
// "0x%08X".
std::string resultName(HRESULT result);

// "E_FAIL (0x80004005)": the name and the code, for an error line.
std::string describeResult(HRESULT result);

}  // namespace vkstool

#endif  // VKSTOOL_RESULT_NAMES_H
