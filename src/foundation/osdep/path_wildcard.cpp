#include "foundation/osdep/path_wildcard.h"

#include <string.h>

#include "foundation/osdep/path.h"

namespace zq {
namespace vyn {
namespace osdep {
namespace path_detail {

namespace {

constexpr uint32_t k_ByteValues = 256;

inline void setBit(uint64_t* words, uint32_t bit) { words[bit / 64] |= uint64_t{1} << (bit % 64); }

inline bool testBit(const uint64_t* words, uint32_t bit) {
    return (words[bit / 64] >> (bit % 64)) & 1u;
}

// A "*" may match nothing: every state before a "*" also holds the state
// after it.  Runs of "*" are merged, so one step is enough (the state after
// a "*" is never before another).
inline void closeOverStars(uint64_t* states, const uint64_t* star, uint32_t words) {
    uint64_t carry = 0;
    for (uint32_t w = 0; w < words; ++w) {
        const uint64_t before = states[w] & star[w];
        states[w] |= (before << 1) | carry;
        carry = before >> 63;
    }
}

}  // namespace

WildcardPattern::WildcardPattern(const char* pattern) {
    if (pattern == nullptr) pattern = "";
    // The pattern with its runs of "*" merged.
    std::vector<char> merged;
    merged.reserve(strlen(pattern));
    for (const char* p = pattern; *p; ++p) {
        if (*p == '*' && !merged.empty() && merged.back() == '*') continue;
        merged.push_back(*p);
    }
    m_states = static_cast<uint32_t>(merged.size()) + 1;
    m_words = (m_states + 63) / 64;
    m_advance.assign(static_cast<size_t>(k_ByteValues) * m_words, 0);
    m_star.assign(m_words, 0);
    for (uint32_t i = 0; i + 1 < m_states; ++i) {
        const unsigned char c = static_cast<unsigned char>(merged[i]);
        if (c == '*') {
            setBit(m_star.data(), i);
        } else if (c == '?') {
            for (uint32_t v = 0; v < k_ByteValues; ++v) setBit(&m_advance[v * m_words], i);
        } else {
            setBit(&m_advance[c * m_words], i);
        }
    }
}

bool WildcardPattern::matches(const char* name) const {
    if (name == nullptr) name = "";
    const uint32_t words = m_words;
    const uint64_t* star = m_star.data();
    // Two sets of states, swapped for each character: on the stack for
    // patterns of up to 255 characters, which every file name pattern is.
    constexpr uint32_t k_StackWords = 4;
    uint64_t stack[2 * k_StackWords];
    std::vector<uint64_t> heap;
    uint64_t* current = stack;
    if (words > k_StackWords) {
        heap.assign(2 * static_cast<size_t>(words), 0);
        current = heap.data();
    }
    uint64_t* next = current + words;
    for (uint32_t w = 0; w < words; ++w) current[w] = 0;
    current[0] = 1;
    closeOverStars(current, star, words);

    for (const char* p = name; *p; ++p) {
        const uint64_t* advance = &m_advance[static_cast<unsigned char>(*p) * words];
        uint64_t carry = 0;
        uint64_t any = 0;
        for (uint32_t w = 0; w < words; ++w) {
            // A matching character moves a state one on; a "*" keeps its
            // state, having swallowed the character.
            const uint64_t moved = current[w] & advance[w];
            next[w] = (moved << 1) | carry | (current[w] & star[w]);
            carry = moved >> 63;
            any |= next[w];
        }
        if (any == 0) return false;
        closeOverStars(next, star, words);
        uint64_t* t = current;
        current = next;
        next = t;
    }
    return testBit(current, m_states - 1);
}

}  // namespace path_detail

namespace path {

bool matchWildcard(const char* pattern, const char* name) {
    return path_detail::WildcardPattern(pattern).matches(name);
}

}  // namespace path
}  // namespace osdep
}  // namespace vyn
}  // namespace zq
