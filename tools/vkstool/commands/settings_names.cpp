#include "settings_names.h"

#include "settings_keys/settings_keys.h"
#include "vkstool/failure.h"
#include "vkstool/tool.h"

namespace vkstool {

namespace keys = zq::vyn::settings;

void checkSettingsName(const std::string& name, const std::string& what) {
    if (name.empty()) throw UsageError("the " + what + " must not be empty");
    for (unsigned char c : name) {
        if (c == '/' || c == '\\')
            throw UsageError("the " + what + " \"" + name + "\" must name no directory");
        if (c <= ' ' || c == 0x7F)
            throw UsageError("the " + what + " \"" + name +
                             "\" must hold no white space or control characters");
    }
}

std::string settingsFileName(const std::string& given) {
    static const std::string s_suffix = keys::k_SettingsFileExtensionNarrow;
    if (given.size() <= s_suffix.size()) return given;
    const size_t at = given.size() - s_suffix.size();
    for (size_t k = 0; k < s_suffix.size(); ++k) {
        const char c = given[at + k];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != s_suffix[k]) return given;
    }
    return given.substr(0, at);
}

std::string settingsFilePath(const std::string& name) {
    return std::string(k_SystemDirectory) +
           (name.empty() ? std::string(keys::k_DefaultSettingsFileNameNarrow)
                         : name + keys::k_SettingsFileExtensionNarrow);
}

std::string jarFilePath() { return std::string(k_SystemDirectory) + keys::k_JarFileNameNarrow; }

}  // namespace vkstool
