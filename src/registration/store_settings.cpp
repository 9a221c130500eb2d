/*
 * Reads and writes the store section's settings, completing a bare configuration file name with
 * the system directory both when it is read and when it is stored.
 */
#include "registration/store_settings.h"

#include "registration/document_sets.h"
#include "registration/registration_layout.h"
#include "system_paths/system_paths.h"

namespace vks_registration {

using zq::vyn::NarrowString;
using zq::vyn::WideString;

namespace {

bool isBareConfigFile(const char* text) {
    return IniCompareNoCase(text, k_ConfigFileBareName) == 0;
}

}  // namespace

WideString configurationPathOf(IniHandle* document) {
    char stored[k_PathLimit + 1];
    IniGetStringBuffer(document, k_StoreSection, k_ConfigFileKey, stored, sizeof stored);
    // An empty buffer stands for no stored path.
    if (stored[0] == '\0') return WideString(k_ConfigFileFallbackWide);
    if (isBareConfigFile(stored)) return WideString(k_SystemDirectory) + WideString(stored);
    return WideString(stored);
}

bool storeConfigurationPath(IniHandle* document, const NarrowString& path) {
    char stored[k_PathLimit + 1];
    IniGetStringBuffer(document, k_StoreSection, k_ConfigFileKey, stored, sizeof stored);
    // Compares path as given, before any completion: "CONFIG3.VKS" over a stored "config3.vks"
    // changes nothing, and the bare name stays in the document.
    if (stored[0] != '\0' && IniCompareNoCase(stored, path.c_str()) == 0) return false;
    const NarrowString value =
        isBareConfigFile(path.c_str()) ? NarrowString(k_SystemDirectory) + path : path;
    setString(document, k_StoreSection, k_ConfigFileKey, value.c_str());
    return true;
}

uint32_t storeNumberOf(IniHandle* document, const char* key, uint32_t fallback) {
    uint32_t stored = 0;
    return IniGetUInt32(document, k_StoreSection, key, &stored) == 1 ? stored : fallback;
}

bool storeNumberUnlessEqual(IniHandle* document, const char* key, uint32_t value) {
    uint32_t stored = 0;
    // The result is tested before the number because stored starts at 0: storing 0 where no number
    // can be read must still write and answer true.
    if (IniGetUInt32(document, k_StoreSection, key, &stored) == 1 && stored == value) return false;
    storeNumber(document, key, value);
    return true;
}

void storeNumber(IniHandle* document, const char* key, uint32_t value) {
    setUInt32(document, k_StoreSection, key, value);
}

}  // namespace vks_registration
