// The order of the plain GUID structure, as the registrar's maps and
// interface queries use it: Data1, then Data2, then Data3 as unsigned
// numbers, then Data4[0] to Data4[7] as unsigned bytes; the first field that
// differs decides.  Equality is that of all 16 bytes, which is the same as
// neither being less than the other.  The fields are compared as numbers, so
// the order is the same on either byte order.
//
// The operators live beside the structure, in the global namespace, so that
// std::map<GUID, ...> and any code that includes this header find them.
#ifndef VKSUTILS_FOUNDATION_GUID_ORDER_H
#define VKSUTILS_FOUNDATION_GUID_ORDER_H

#include "vksutils/vkstypes.h"

inline bool operator<(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
    }
    return false;
}

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) return false;
    }
    return true;
}

inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool operator>(const GUID& a, const GUID& b) { return b < a; }
inline bool operator<=(const GUID& a, const GUID& b) { return !(b < a); }
inline bool operator>=(const GUID& a, const GUID& b) { return !(a < b); }

#endif  // VKSUTILS_FOUNDATION_GUID_ORDER_H
