// A wildcard pattern made ready for matching many names (findFiles matches
// every entry of a directory against one pattern).
//
// The pattern is run as a set of states, "the first i characters of the
// pattern have matched", one bit per state, all advanced together for each
// character of the name (the bit-parallel way of running such a set).  A run
// of "*" is one "*".  The time is that of one pass over the name, times the
// number of 64-bit words the states take, whatever the pattern: nothing is
// ever tried twice, so patterns such as *a*a*a*b cannot blow up.
//
// The bytes the pattern names literally each get a class of their own; all
// other bytes share class 0, which only the "?" positions advance.  So the
// tables hold one mask per class rather than one per byte value, and a
// file-name pattern fits in the object itself.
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
    WildcardPattern(const WildcardPattern&) = delete;
    WildcardPattern& operator=(const WildcardPattern&) = delete;

    // A null pointer is the empty name.
    bool matches(const char* name) const;

private:
    // Masks of patterns with up to 63 characters and 30 distinct literal
    // bytes fit here: 31 classes and the "*" mask, one word each.
    static constexpr uint32_t k_InlineWords = 32;

    uint32_t m_states;   // merged pattern length + 1
    uint32_t m_words;    // 64-bit words per set of states
    uint32_t m_classes;  // byte classes, class 0 included
    uint8_t m_class[256];
    // For each class, the states that a byte of that class advances: those
    // before a "?" or before that very byte; then the states before a "*".
    uint64_t* m_masks;
    uint64_t m_inline[k_InlineWords];
    std::vector<uint64_t> m_heap;
};

}  // namespace path_detail
}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_PATH_WILDCARD_H
