// The escaped form of string values: quotes, backslashes and control
// characters become visible sequences, so that any text survives a line of
// its own in the file, surrounding tabs and line feeds included.

#include <stdio.h>
#include <string.h>

#include "foundation/hex_digit.h"
#include "ini/ini.h"
#include "ini/store/ini_alloc.h"

namespace {

inline bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

char* IniEscapeString(const char* text) {
    if (text == nullptr) text = "";
    size_t length = 0;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c == '\t' || c == '\n') {
            length += 2;
        } else if (isControl(c)) {
            length += 4;
        } else {
            length += 1;
        }
    }
    char* escaped = static_cast<char*>(iniMalloc(length + 1));
    if (escaped == nullptr) return nullptr;
    char* out = escaped;
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
            case '"':
                *out++ = '\\';
                *out++ = '"';
                break;
            case '\\':
                *out++ = '\\';
                *out++ = '\\';
                break;
            case '\t':
                *out++ = '\\';
                *out++ = 't';
                break;
            case '\n':
                *out++ = '\\';
                *out++ = 'n';
                break;
            default:
                if (isControl(c)) {
                    snprintf(out, 5, "\\x%02x", c);
                    out += 4;
                } else {
                    *out++ = static_cast<char>(c);
                }
        }
    }
    *out = '\0';
    return escaped;
}

// A backslash escapes the next character: "n" and "t" become a line feed and
// a tab, "x" with two hexadecimal digits the byte they give, a backslash
// itself; before anything else the backslash is dropped.  An "x" without two
// hexadecimal digits behind it stands for itself.  Each character produced
// consumes at least one of the source, so source and destination may be one.
uint32_t IniUnescapeString(const char* source, char* destination, uint32_t capacity) {
    if (destination == nullptr || capacity == 0) return 0;
    if (source == nullptr) source = "";
    uint32_t out = 0;
    bool pending = false;
    for (const char* p = source; *p && out < capacity - 1; ++p) {
        const char c = *p;
        if (!pending) {
            if (c == '\\') {
                pending = true;
            } else {
                destination[out++] = c;
            }
            continue;
        }
        pending = false;
        if (c == 'n') {
            destination[out++] = '\n';
        } else if (c == 't') {
            destination[out++] = '\t';
        } else if (c == 'x' && zq::vyn::hexDigitValue(p[1]) >= 0 &&
                   zq::vyn::hexDigitValue(p[2]) >= 0) {
            destination[out++] =
                static_cast<char>(zq::vyn::hexDigitValue(p[1]) * 16 + zq::vyn::hexDigitValue(p[2]));
            p += 2;
        } else {
            destination[out++] = c;
        }
    }
    destination[out] = '\0';
    return out;
}
