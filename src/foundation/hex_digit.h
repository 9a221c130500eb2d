// The value of one hexadecimal digit, for narrow and wide text alike: GUID
// texts and the INI library's escapes read their digits by this one rule.
#ifndef VKSUTILS_FOUNDATION_HEX_DIGIT_H
#define VKSUTILS_FOUNDATION_HEX_DIGIT_H

#include <stdint.h>

#include <type_traits>

namespace zq {
namespace vyn {

// The digit's value, or -1.  Units beyond ASCII are never digits, whatever
// their low byte.
template <typename Char>
inline int hexDigitValue(Char c) {
    const uint32_t unit =
        static_cast<uint32_t>(static_cast<typename std::make_unsigned<Char>::type>(c));
    if (unit >= '0' && unit <= '9') return static_cast<int>(unit - '0');
    const uint32_t lower = unit | 0x20;
    if (lower >= 'a' && lower <= 'f') return static_cast<int>(lower - 'a') + 10;
    return -1;
}

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_HEX_DIGIT_H
