// The rules by which the storage service and its clients read the values of
// a settings file and the jar, over any source of entries: the module reads
// through the INI manager, under the file's lock, and a program that only
// looks (the command-line tool) reads the same files with the manager's
// plain reader and gets the same answers.  Nothing here keeps state, takes
// a lock or writes.
#ifndef VKSUTILS_SETTINGS_SETTINGS_READS_H
#define VKSUTILS_SETTINGS_SETTINGS_READS_H

#include <stdint.h>

#include "settings_keys/settings_keys.h"

namespace zq {
namespace vyn {
namespace settings {

// Entries of a settings file or the jar by section and key.
class SettingsSource {
public:
    // Whether the key exists; its value, cut to size - 1 bytes and always
    // terminated, in the buffer.
    virtual bool get(const char* section, const char* key, char* buffer, uint32_t size) = 0;

protected:
    ~SettingsSource() = default;
};

// The key made of format and index ("RemoteServerProtocol%d" and 3 give
// RemoteServerProtocol3), looked up in "STORAGE": whether it exists, and its
// value, cut to size - 1 bytes, in the buffer.
bool readIndexedValue(SettingsSource& file, const char* format, int32_t index, char* buffer,
                      uint32_t size);

// An endpoint or protocol of a settings index: the stored value, or for
// index 3 the built-in default.  False, with the buffer's content
// unspecified, when the key is absent for any other index: the caller's
// output is then not produced and its call fails.
bool readEndpointValue(SettingsSource& file, const IndexedSetting& setting, int32_t index,
                       char* buffer, uint32_t size);

// The suffix of the service's event names for the index, empty when absent;
// the buffer holds k_EventNameBufferSize bytes.
void readEventNameSuffix(SettingsSource& file, int32_t index, char* buffer, uint32_t size);

// A value of "STORAGE" without an index, as an unsigned number (strtoul of
// the 32-bit C library, base 10; text that is not a number reads as 0), or
// the default when the key is absent.
uint32_t readUnsignedValue(SettingsSource& file, const char* key, uint32_t fallback);

// Whether remote access is enabled for the index: a stored number other than
// 0, else the default.
int32_t readRemoteServerEnabled(SettingsSource& file, int32_t index);

// The service's backup frequency: the stored number, else the default.
int32_t readMaxBackupFrequency(SettingsSource& file);

// The six endpoints and protocols of a server, in the order it hands them out.
constexpr const IndexedSetting* k_ServerEndpoints[] = {
    &k_BootstrapEndpoint, &k_RemoteServerProtocol, &k_RemoteServerEndpoint,
    &k_RemoteEventPort,   &k_LocalServerProtocol,  &k_LocalServerEndpoint,
};

// The jar's last server cookie: whether one is stored, and its number.  When
// none is, the cookie is 0, and the module stores that 0 in the jar.
bool storedLastServerCookie(SettingsSource& jar, int32_t& cookie);

// The offline endpoint handed out after `endpoint`: the next number, from
// the last of the range back to the first.
int32_t followingOfflineEndpoint(int32_t endpoint);

// The local configuration URL of a settings file: "127.0.0.1:" and the local
// endpoint of index 3.  False when it does not fit the buffer.
bool localConfigurationUrl(SettingsSource& file, char* url, uint32_t size);

}  // namespace settings
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_SETTINGS_SETTINGS_READS_H
