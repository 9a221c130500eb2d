// Values of the settings file's section "STORAGE" as the storage service and
// its clients read them.
#ifndef VKSUTILS_SETTINGS_SETTINGS_VALUES_H
#define VKSUTILS_SETTINGS_SETTINGS_VALUES_H

#include <stdint.h>

#include "settings/settings_file.h"
#include "settings_keys/settings_keys.h"
#include "settings/settings_outputs.h"
#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {
namespace settings {

// The key made of format and index ("RemoteServerProtocol%d" and 3 give
// RemoteServerProtocol3), looked up in "STORAGE": whether it exists, and its
// value, cut to size - 1 bytes, in the buffer.
bool readIndexedValue(SettingsFile& file, const char* format, int32_t index, char* buffer,
                      uint32_t size);

// An endpoint or protocol of a settings index: the stored value, or for
// index 3 the built-in default.  False, with the buffer's content
// unspecified, when the key is absent for any other index: the caller's
// output is then not produced and its call fails.
bool readEndpointValue(SettingsFile& file, const IndexedSetting& setting, int32_t index,
                       char* buffer, uint32_t size);

// The endpoint or protocol output of readEndpointValue, for the caller's
// variable at target (nothing when it is null).  An absent key sets the
// result to E_FAIL and leaves the output as it was.
void produceEndpoint(SettingsFile& file, SettingsOutputs& outputs, const IndexedSetting& setting,
                     int32_t index, WCHAR** target, HRESULT& result);

// The suffix of the service's event names for the index, empty when absent.
void produceEventNameSuffix(SettingsFile& file, SettingsOutputs& outputs, int32_t index,
                            WCHAR** target);

// A value of "STORAGE" without an index, as an unsigned number (strtoul of
// the 32-bit C library, base 10; text that is not a number reads as 0), or
// the default when the key is absent.
uint32_t readUnsignedValue(SettingsFile& file, const char* key, uint32_t fallback);

}  // namespace settings
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_SETTINGS_SETTINGS_VALUES_H
