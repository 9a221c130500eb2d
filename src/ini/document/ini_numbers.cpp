// Parsing typed values.  The decimal parser is the library's own rather than
// strtol's, so that its limits are exactly those of 32 bits on every host and
// nothing but one number with white space around it is accepted.

#include "ini/document/ini_numbers.h"

#include <errno.h>
#include <float.h>
#include <stdlib.h>

#include "ini/ini.h"
#include "ini/store/ini_compare.h"

namespace {

inline bool isSpace(char c) { return iniIsSpace(static_cast<unsigned char>(c)); }

}  // namespace

bool iniParseDecimal(const char* text, bool* negative, uint32_t* magnitude) {
    if (text == nullptr || *text == '\0') return false;
    const char* p = text;
    while (isSpace(*p)) ++p;
    *negative = false;
    if (*p == '+' || *p == '-') {
        *negative = (*p == '-');
        ++p;
    }
    uint32_t value = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        const uint32_t digit = static_cast<uint32_t>(*p - '0');
        if (value > 429496729u || (value == 429496729u && digit > 5)) return false;
        value = value * 10 + digit;
    }
    // White space ends the number; nothing may follow it.
    while (isSpace(*p)) ++p;
    if (*p != '\0' || digits == 0) return false;
    *magnitude = value;
    return true;
}

int32_t iniParseInt32(const char* text, int32_t* value) {
    bool negative = false;
    uint32_t magnitude = 0;
    if (!iniParseDecimal(text, &negative, &magnitude)) return IniErrNotInt32;
    if (negative) {
        if (magnitude > 2147483648u) return IniErrNotInt32;
        *value = static_cast<int32_t>(-static_cast<int64_t>(magnitude));
    } else {
        if (magnitude > 2147483647u) return IniErrNotInt32;
        *value = static_cast<int32_t>(magnitude);
    }
    return 0;
}

int32_t iniParseUInt32(const char* text, uint32_t* value) {
    bool negative = false;
    uint32_t magnitude = 0;
    if (!iniParseDecimal(text, &negative, &magnitude) || negative) return IniErrNotUInt32;
    *value = magnitude;
    return 0;
}

// "Inf" stands for the largest finite double, so that the value survives a
// round trip through "%.14e" (which has no infinity of its own here).
int32_t iniParseReal(const char* text, double* value) {
    if (text == nullptr) return IniErrNotReal;
    if (iniCompareNoCase(text, "+Inf") == 0 || iniCompareNoCase(text, "Inf") == 0) {
        *value = DBL_MAX;
        return 0;
    }
    if (iniCompareNoCase(text, "-Inf") == 0) {
        *value = -DBL_MAX;
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    const double parsed = strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0) return IniErrNotReal;
    *value = parsed;
    return 0;
}

int32_t iniParseBool(const char* text, int32_t* value) {
    if (iniCompareNoCase(text, "True") == 0) {
        *value = 1;
        return 0;
    }
    if (iniCompareNoCase(text, "False") == 0) {
        *value = 0;
        return 0;
    }
    return IniErrNotBool;
}
