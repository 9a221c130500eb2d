// The module-wide switches and values.  No operation of the module writes
// them; they keep their initial values for as long as the module is loaded.
#ifndef VKSUTILS_FRAME_SWITCHES_H
#define VKSUTILS_FRAME_SWITCHES_H

#include <stdint.h>

#include "vksutils/vkstypes.h"

constexpr uint32_t k_ModulePathCapacity = 260;

extern const uint8_t g_UsingZQRPC;
extern const uint8_t g_StandAlone;
// The module's own name, from which the client settings file's directory is
// derived.
extern const WCHAR g_ModulePath[k_ModulePathCapacity];

#endif  // VKSUTILS_FRAME_SWITCHES_H
