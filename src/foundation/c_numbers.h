// strtol and strtoul as the board's 32-bit C library answers them, on every
// host.  The host's long may be 64 bits wide, which changes where the C
// library's parsers saturate; these never depend on it.  Both work on narrow
// and on 16-bit text.
#ifndef VKSUTILS_FOUNDATION_C_NUMBERS_H
#define VKSUTILS_FOUNDATION_C_NUMBERS_H

#include <stdint.h>

namespace zq {
namespace vyn {

namespace detail {

template <typename Char>
inline bool isCSpace(Char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename Char>
inline int digitValue(Char c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a') + 10;
    if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A') + 10;
    return 99;
}

// The common scan of strtol and strtoul: white space, a sign, the base prefix
// and the digits.  magnitude saturates at 2^32 (which no answer can hold);
// digits tells whether any digit was read; end is where the number stops.
template <typename Char>
struct ScannedNumber {
    uint64_t magnitude = 0;
    bool negative = false;
    bool digits = false;
    const Char* end = nullptr;
};

template <typename Char>
ScannedNumber<Char> scanNumber(const Char* text, int base) {
    ScannedNumber<Char> result;
    result.end = text;
    if (text == nullptr || base < 0 || base == 1 || base > 36) return result;
    const Char* p = text;
    while (isCSpace(*p)) ++p;
    if (*p == '+' || *p == '-') {
        result.negative = (*p == '-');
        ++p;
    }
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        digitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = (p[0] == '0') ? 8 : 10;
    }
    const uint64_t limit = uint64_t{1} << 32;
    for (; digitValue(*p) < base; ++p) {
        result.digits = true;
        result.magnitude = result.magnitude * static_cast<uint64_t>(base) +
                           static_cast<uint64_t>(digitValue(*p));
        if (result.magnitude > limit) result.magnitude = limit;
    }
    // "0x" without a hexadecimal digit after it reads as the number 0.
    if (result.digits) result.end = p;
    return result;
}

}  // namespace detail

// strtol of a 32-bit long: saturates at 2147483647 and -2147483648.  end, when
// given, receives where the number stopped (the text itself when no digit was
// read, as the C library does).
template <typename Char>
int32_t strtol32(const Char* text, const Char** end = nullptr, int base = 10) {
    const detail::ScannedNumber<Char> scanned = detail::scanNumber(text, base);
    if (end) *end = scanned.digits ? scanned.end : text;
    if (!scanned.digits) return 0;
    if (scanned.negative) {
        if (scanned.magnitude >= uint64_t{0x80000000}) return INT32_MIN;
        return -static_cast<int32_t>(scanned.magnitude);
    }
    if (scanned.magnitude > uint64_t{0x7FFFFFFF}) return INT32_MAX;
    return static_cast<int32_t>(scanned.magnitude);
}

// strtoul of a 32-bit unsigned long: saturates at 4294967295; a minus sign
// negates the value modulo 2^32 (so "-1" is 4294967295), unless its magnitude
// does not fit, which saturates too.
template <typename Char>
uint32_t strtoul32(const Char* text, const Char** end = nullptr, int base = 10) {
    const detail::ScannedNumber<Char> scanned = detail::scanNumber(text, base);
    if (end) *end = scanned.digits ? scanned.end : text;
    if (!scanned.digits) return 0;
    if (scanned.magnitude > uint64_t{0xFFFFFFFF}) return UINT32_MAX;
    const uint32_t value = static_cast<uint32_t>(scanned.magnitude);
    return scanned.negative ? static_cast<uint32_t>(0u - value) : value;
}

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_C_NUMBERS_H
