// Numbers written as the board's C library writes them: i32 as "%ld", u32 as
// "%lu", f64 as "%.15g" (15 significant digits, the exponent form when the
// exponent is below -4 or at least 15), all in the "C" locale.  to_chars with
// a precision is defined as exactly that printf conversion, without printf's
// cost or its dependence on the locale.
#ifndef VKSUTILS_API_NUMBER_FORMAT_H
#define VKSUTILS_API_NUMBER_FORMAT_H

#include <stddef.h>
#include <stdint.h>

#include <charconv>

namespace zq {
namespace vyn {

// Long enough for every 32-bit integer and every double at 15 digits
// ("-2.22507385850720e-308" is the longest shape).
constexpr size_t k_NumberTextCapacity = 32;

// Each writes the number's narrow text, without a terminator, and answers its
// length.
inline size_t formatNumber(char (&buffer)[k_NumberTextCapacity], int32_t value) {
    return static_cast<size_t>(std::to_chars(buffer, buffer + k_NumberTextCapacity, value).ptr -
                               buffer);
}

inline size_t formatNumber(char (&buffer)[k_NumberTextCapacity], uint32_t value) {
    return static_cast<size_t>(std::to_chars(buffer, buffer + k_NumberTextCapacity, value).ptr -
                               buffer);
}

inline size_t formatNumber(char (&buffer)[k_NumberTextCapacity], double value) {
    constexpr int k_F64Precision = 15;
    return static_cast<size_t>(std::to_chars(buffer, buffer + k_NumberTextCapacity, value,
                                             std::chars_format::general, k_F64Precision)
                                   .ptr -
                               buffer);
}

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_API_NUMBER_FORMAT_H
