// The file-security hook.  Files on this platform carry no access lists to
// open up, so it changes nothing; the module still calls it wherever a
// settings or digest file has been written, so a platform that has them can
// act there.

#include "vksutils/vksutils.h"

extern "C" HRESULT vksSetFileSecurity(const WCHAR* /*path*/, uint32_t /*permissions*/) { return 0; }
