// Names from outside that pick a file or a section: checked before anything
// is opened, so that a refused name creates and changes nothing.
#ifndef VKSUTILS_SETTINGS_SETTINGS_NAMES_H
#define VKSUTILS_SETTINGS_SETTINGS_NAMES_H

#include <stdint.h>

#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {
namespace settings {

// A storage name selects the settings file "/c/zq-rt/system/" + name +
// ".ini", and it may come from a text the caller received.  It must stay a
// plain file name of the system directory: not empty, no "/" or "\", no
// "..".  It must also not give the file the jar's lock (such as "vksjar" or
// "vks.jar"): a call holds a settings file's lock while it takes the jar's,
// and the lock is not recursive, so that call would wait for itself.
bool isAcceptableStorageName(const WCHAR* name);

// The name of an offline storage is also a key of the jar's
// "OfflineStorageSection", beside the counter "NextEndpt".  A storage of the
// counter's own name (keys are case-sensitive, so only that exact text)
// would be answered the counter's value, which the next new storage is
// handed too: such a name is refused wherever it would be that key.
bool isCounterKeyOfTheJar(const WCHAR* name);

// Whether the name of an offline storage can be its key in the jar: a key
// the jar's reader takes back as that same key (one word, no section
// header, no piece of a continuation run such as "DemoLine0001", which
// would be joined with its neighbours under another name), and not the
// counter's.
bool isAcceptableOfflineStorageKey(const WCHAR* name);

// The longest server name whose section header ("[" name "]") the jar's
// reader takes back as one word.
constexpr uint32_t k_ServerNameMaxLength = 253;

// A server name becomes a section of the jar, which is read back word by
// word: it must be one word of 1 to 253 characters, without white space.
bool isAcceptableServerName(const WCHAR* name);

}  // namespace settings
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_SETTINGS_SETTINGS_NAMES_H
