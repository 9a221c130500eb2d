// Eight narrow characters at once with a-z turned to A-Z, for the comparisons
// and hashes that ignore case a word at a time.
#ifndef VKSUTILS_FOUNDATION_FOLD_WORD_H
#define VKSUTILS_FOUNDATION_FOLD_WORD_H

#include <stdint.h>

namespace zq {
namespace vyn {

// Without branches: a lane's top bit is set in geA when the lane (less its
// top bit) is at least 'a', in gtZ when it is above 'z'; lanes whose top bit
// was set to begin with are no letters.  The flag, shifted down to 0x20,
// clears the lower-case bit.
inline uint64_t foldNarrowWord(uint64_t word) {
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t high = 0x8080808080808080ull;
    const uint64_t low7 = word & ~high;
    const uint64_t geA = low7 + ones * (0x80 - 'a');
    const uint64_t gtZ = low7 + ones * (0x80 - 'z' - 1);
    const uint64_t lower = geA & ~gtZ & ~word & high;
    return word ^ (lower >> 2);
}

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_FOLD_WORD_H
