// Why a dictionary module does not load.  The module only traces that a
// dictionary failed, so the tool loads the file once itself, as the module
// does, and reads the host loader's reason.
#ifndef VKSTOOL_DICTIONARY_PROBE_H
#define VKSTOOL_DICTIONARY_PROBE_H

#include <string>

namespace vkstool {

// The reason a module at this host path does not load ("no such file", "not
// a loadable module (…)", "a missing entry point: NAME"), or the empty text
// when it loads.
std::string whyModuleDoesNotLoad(const std::string& hostPath);

}  // namespace vkstool

#endif  // VKSTOOL_DICTIONARY_PROBE_H
