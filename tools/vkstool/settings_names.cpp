/*
 * Refuses, by throwing, names that are empty or contain a separator, blank or control byte.
 */
#include "settings_names.h"

#include "failure.h"

namespace vkstool {

void checkSettingsName(const std::string& name, const std::string& what) {
    if (name.empty()) throw UsageError("the " + what + " must not be empty");
    // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and caught by the comparison
    // with a space.
    for (unsigned char c : name) {
        if (c == '/' || c == '\\')
            throw UsageError("the " + what + " \"" + name + "\" must name no directory");
        if (c <= ' ' || c == 0x7F)
            throw UsageError("the " + what + " \"" + name + "\" must hold no white space or control characters");
    }
}

}  // namespace vkstool
