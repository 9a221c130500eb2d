// New time-based GUIDs for the module.
#ifndef VKSUTILS_FOUNDATION_OSDEP_MAKE_GUID_H
#define VKSUTILS_FOUNDATION_OSDEP_MAKE_GUID_H

#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {
namespace osdep {

// A new version-1 GUID from the board's counter and Ethernet address (see
// GuidMaker).  Safe on any number of tasks at once: calls are serialised by
// a lock of its own, and the state lives from the first call until the
// module is unloaded.
GUID MakeGUID();

}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_MAKE_GUID_H
