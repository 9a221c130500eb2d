// The names the storage service's settings live under: the files of the
// system directory, their sections and keys, the range of offline
// endpoints, the sizes of the buffers their values are read into, and the
// built-in defaults of absent keys.  A folder of its own, which uses
// nothing, so that the module's settings and the command-line tool, which
// reads the same files without the module, name them in one place.
//
// Keys that carry a settings index are printf formats with one "%d".
#ifndef VKSUTILS_SETTINGS_KEYS_SETTINGS_KEYS_H
#define VKSUTILS_SETTINGS_KEYS_SETTINGS_KEYS_H

#include <stdint.h>

namespace zq {
namespace vyn {
namespace settings {

// --- Files ------------------------------------------------------------------

// Each name in the module's wide text, in which it builds its paths, and in
// narrow text, for a program that builds host paths; spelled once.  name is
// the name declared and text a literal joined to the wide prefix: neither can
// stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define VKS_SETTINGS_FILE_NAME(name, text) \
    constexpr char16_t name[] = u"" text;  \
    constexpr char name##Narrow[] = text;
// NOLINTEND(bugprone-macro-parentheses)

VKS_SETTINGS_FILE_NAME(k_DefaultSettingsFileName, "zul.ini")
VKS_SETTINGS_FILE_NAME(k_SettingsFileExtension, ".ini")
VKS_SETTINGS_FILE_NAME(k_JarFileName, "vksjar.ini")

#undef VKS_SETTINGS_FILE_NAME

// --- The settings file ------------------------------------------------------

constexpr char k_StorageSection[] = "STORAGE";

constexpr char k_RemoteServerEnabledKey[] = "RemoteServerEnabled%d";
constexpr char k_EventNameAppendKey[] = "EventNameAppend%d";
constexpr char k_MaxBackupFrequencyKey[] = "MaxBackupFrequency";
constexpr char k_BootstrapEndpointKey[] = "BootstrapEndpoint%d";
constexpr char k_RemoteServerProtocolKey[] = "RemoteServerProtocol%d";
constexpr char k_RemoteServerEndpointKey[] = "RemoteServerEndpoint%d";
constexpr char k_RemoteEventPortKey[] = "RemoteEventPort%d";
constexpr char k_LocalServerProtocolKey[] = "LocalServerProtocol%d";
constexpr char k_LocalServerEndpointKey[] = "LocalServerEndpoint%d";
constexpr char k_ClientObjectCacheLimitKey[] = "ClientObjectCacheLimit";
constexpr char k_ClientObjectCacheFlushPercentageKey[] = "ClientObjectCacheFlushPercentage";
constexpr char k_ClientBufferCacheLimitKey[] = "ClientBufferCacheLimit";
constexpr char k_ClientBufferCacheFlushPercentageKey[] = "ClientBufferCacheFlushPercentage";

// The index whose endpoints and protocols have built-in defaults; for every
// other index an absent key is a failure.
constexpr int32_t k_DefaultedSettingsIndex = 3;

constexpr int32_t k_DefaultRemoteServerEnabled = 1;
constexpr char k_DefaultEventNameAppend[] = "";
constexpr int32_t k_DefaultMaxBackupFrequency = 86400;
constexpr char k_DefaultBootstrapEndpoint[] = "62602";
constexpr char k_DefaultRemoteServerProtocol[] = "ncacn_ip_tcp";
constexpr char k_DefaultRemoteServerEndpoint[] = "51700";
constexpr char k_DefaultRemoteEventPort[] = "57616";
constexpr char k_DefaultLocalServerProtocol[] = "ncalrpc";
constexpr char k_DefaultLocalServerEndpoint[] = "61900";
constexpr uint32_t k_DefaultClientObjectCacheLimit = 50000;
constexpr uint32_t k_DefaultClientObjectCacheFlushPercentage = 20;
constexpr uint32_t k_DefaultClientBufferCacheLimit = 0x2000000;
constexpr uint32_t k_DefaultClientBufferCacheFlushPercentage = 50;

// An endpoint or protocol key of a settings index with the default it has
// for index 3.
struct IndexedSetting {
    const char* keyFormat;
    const char* defaultOfIndex3;
};

constexpr IndexedSetting k_BootstrapEndpoint = {k_BootstrapEndpointKey, k_DefaultBootstrapEndpoint};
constexpr IndexedSetting k_RemoteServerProtocol = {k_RemoteServerProtocolKey,
                                                   k_DefaultRemoteServerProtocol};
constexpr IndexedSetting k_RemoteServerEndpoint = {k_RemoteServerEndpointKey,
                                                   k_DefaultRemoteServerEndpoint};
constexpr IndexedSetting k_RemoteEventPort = {k_RemoteEventPortKey, k_DefaultRemoteEventPort};
constexpr IndexedSetting k_LocalServerProtocol = {k_LocalServerProtocolKey,
                                                  k_DefaultLocalServerProtocol};
constexpr IndexedSetting k_LocalServerEndpoint = {k_LocalServerEndpointKey,
                                                  k_DefaultLocalServerEndpoint};

// --- The jar ------------------------------------------------------------------

constexpr char k_ServerSection[] = "ServerSection";
constexpr char k_ServerIdentityKey[] = "ServerIdentity";
constexpr char k_CookieSection[] = "CookieSection";
constexpr char k_LastServerCookieKey[] = "LastServerCookie";
constexpr char k_OfflineStorageSection[] = "OfflineStorageSection";
constexpr char k_NextEndpointKey[] = "NextEndpt";
constexpr char k_ServerProcessIdKey[] = "ServerProcessID";

// Offline endpoints are handed out from this range in turn.
constexpr int32_t k_FirstOfflineEndpoint = 61901;
constexpr int32_t k_LastOfflineEndpoint = 62100;

// --- Buffers ------------------------------------------------------------------

// A stored value is read into a buffer of this many bytes, terminator
// included; a longer value is cut to fit.
constexpr uint32_t k_RemoteEnabledBufferSize = 30;
constexpr uint32_t k_EventNameBufferSize = 256;
constexpr uint32_t k_ValueBufferSize = 64;

// Room for the longest key format with any 32-bit index.
constexpr uint32_t k_KeyBufferSize = 64;

// Room for any 32-bit number written with "%d".
constexpr uint32_t k_NumberTextSize = 16;

}  // namespace settings
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_SETTINGS_KEYS_SETTINGS_KEYS_H
