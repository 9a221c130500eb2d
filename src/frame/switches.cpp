/*
 * Defines the module's constant switches and name, and answers each switch to C callers as 1 or 0.
 */
#include "frame/switches.h"

#include "vksutils/vksutils.h"

const uint8_t g_UsingZQRPC = 1;
const uint8_t g_StandAlone = 1;
const WCHAR g_ModulePath[k_ModulePathCapacity] = u"vksutils";

extern "C" int32_t vksUseZQRPC(void) { return g_UsingZQRPC == 1 ? 1 : 0; }

extern "C" int32_t vksStandAlone(void) { return g_StandAlone == 1 ? 1 : 0; }
