// Helpers for the string tests: text of either width from ASCII literals,
// and a readable view of a string's text for failure messages.
#ifndef VKS_TESTS_FOUNDATION_STRING_TEST_SUPPORT_H
#define VKS_TESTS_FOUNDATION_STRING_TEST_SUPPORT_H

#include <ostream>
#include <string>

#include "foundation/string_base.h"

namespace vks_test {

// A string of either width from ASCII (or ISO 8859-1) text; the wide one
// widens every byte.
template <typename S>
S text(const char* ascii) {
    return S(ascii);
}

// The units of a string as printable text: ASCII as itself, every other
// unit as \x{...}.
template <typename S>
std::string show(const S& s) {
    std::string out;
    for (uint32_t i = 0; i < s.size(); ++i) {
        const uint32_t unit = zq::vyn::string_detail::unitValue(s[i]);
        if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            char buffer[16];
            snprintf(buffer, sizeof buffer, "\\x{%X}", unit);
            out += buffer;
        }
    }
    return out;
}

// Whether a string holds exactly the given units.
template <typename S>
bool holds(const S& s, const S& expected) {
    return s.size() == expected.size() && s.compare(expected) == 0 &&
           s.c_str()[s.size()] == 0;
}

}  // namespace vks_test

#endif  // VKS_TESTS_FOUNDATION_STRING_TEST_SUPPORT_H
