// A wildcard pattern made ready for matching many names (findFiles matches
// every entry of a directory against one pattern).
//
// The pattern is run as a set of states, "the first i characters of the
// pattern have matched", one bit per state, all advanced together for each
// character of the name (the bit-parallel way of running such a set).  A run
// of "*" is one "*".  The time is that of one pass over the name, times the
// number of 64-bit words the states take, whatever the pattern: nothing is
// ever tried twice, so patterns such as *a*a*a*b cannot blow up.
#ifndef VKSUTILS_FOUNDATION_OSDEP_PATH_WILDCARD_H
#define VKSUTILS_FOUNDATION_OSDEP_PATH_WILDCARD_H

#include <stdint.h>

#include <vector>

namespace zq {
namespace vyn {
namespace osdep {
namespace path_detail {

class WildcardPattern {
public:
    // A null pointer is the empty pattern.
    explicit WildcardPattern(const char* pattern);

    // A null pointer is the empty name.
    bool matches(const char* name) const;

private:
    uint32_t m_states;  // pattern length + 1 (after runs of "*" are merged)
    uint32_t m_words;   // 64-bit words per set of states
    // For each byte value, the states that a character of that value
    // advances: those before a "?" or before that very character.
    std::vector<uint64_t> m_advance;  // 256 * m_words
    std::vector<uint64_t> m_star;     // states before a "*"
};

}  // namespace path_detail
}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_PATH_WILDCARD_H
