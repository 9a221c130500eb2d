// The cookie of the server's last run, kept in the jar's "CookieSection".
#ifndef VKSUTILS_SETTINGS_SERVER_COOKIE_H
#define VKSUTILS_SETTINGS_SERVER_COOKIE_H

#include <stdint.h>

#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {
namespace settings {

// The stored cookie, read as atoi of the 32-bit C library reads it.  A jar
// without one gets "LastServerCookie" = 0 written and the cookie is 0; a
// failure to save that default is not reported.  The result is S_OK, or the
// failure of loading the jar (nothing is read then).
HRESULT readLastServerCookie(int32_t& cookie);

}  // namespace settings
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_SETTINGS_SERVER_COOKIE_H
