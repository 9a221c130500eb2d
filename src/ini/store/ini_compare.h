// The two comparisons of the library, inlined for the document's searches and
// sorts.  Case-sensitive mode compares bytes exactly (as strcmp does);
// otherwise IniCompareNoCase's rule applies: leading white space skipped,
// letters compared in upper case by the C locale, and trailing white space of
// the longer string ignored.
#ifndef VKSUTILS_INI_STORE_INI_COMPARE_H
#define VKSUTILS_INI_STORE_INI_COMPARE_H

#include <stdint.h>
#include <string.h>

#include "foundation/c_locale_upper.h"

// The C locale's classes: white space is space, tab, line feed, vertical tab,
// form feed and carriage return; bytes from 0x80 up are in no class.
inline bool iniIsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool iniRestIsSpace(const unsigned char* p) {
    while (iniIsSpace(*p)) ++p;
    return *p == 0;
}

inline int iniCompareNoCase(const char* left, const char* right) {
    if (left == nullptr) return right == nullptr ? 0 : -1;
    if (right == nullptr) return 1;
    const unsigned char* a = reinterpret_cast<const unsigned char*>(left);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(right);
    while (iniIsSpace(*a)) ++a;
    while (iniIsSpace(*b)) ++b;
    for (;; ++a, ++b) {
        const unsigned ca = *a;
        const unsigned cb = *b;
        if (ca == cb) {
            if (ca == 0) return 0;
            continue;
        }
        if (ca == 0) return iniRestIsSpace(b) ? 0 : -1;
        if (cb == 0) return iniRestIsSpace(a) ? 0 : 1;
        const unsigned ua = zq::vyn::cLocaleUpper(ca);
        const unsigned ub = zq::vyn::cLocaleUpper(cb);
        if (ua != ub) return ua < ub ? -1 : 1;
    }
}

inline int iniCompareBytes(const char* left, const char* right) {
    if (left == nullptr) return right == nullptr ? 0 : -1;
    if (right == nullptr) return 1;
    return strcmp(left, right);
}

// The comparison of a case mode.
inline int iniCompareNames(const char* left, const char* right, bool caseSensitive) {
    return caseSensitive ? iniCompareBytes(left, right) : iniCompareNoCase(left, right);
}

#endif  // VKSUTILS_INI_STORE_INI_COMPARE_H
