#include "foundation/osdep/path_wildcard.h"

#include <string.h>

#include "foundation/osdep/path.h"

namespace zq {
namespace vyn {
namespace osdep {
namespace path_detail {

namespace {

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

// Walks the pattern with its runs of "*" merged.
template <typename Visit>
void forEachMerged(const char* pattern, Visit visit) {
    char previous = '\0';
    for (const char* p = pattern; *p; ++p) {
        if (*p == '*' && previous == '*') continue;
        previous = *p;
        visit(static_cast<unsigned char>(*p));
    }
}

}  // namespace

WildcardPattern::WildcardPattern(const char* pattern) {
    if (pattern == nullptr) pattern = "";
    memset(m_class, 0, sizeof m_class);
    uint32_t length = 0;
    m_classes = 1;
    forEachMerged(pattern, [&](unsigned char c) {
        ++length;
        if (c != '*' && c != '?' && m_class[c] == 0) m_class[c] = static_cast<uint8_t>(m_classes++);
    });
    m_states = length + 1;
    m_words = (m_states + 63) / 64;
    const size_t total = static_cast<size_t>(m_classes + 1) * m_words;
    if (total <= k_InlineWords) {
        m_masks = m_inline;
    } else {
        m_heap.resize(total);
        m_masks = m_heap.data();
    }
    memset(m_masks, 0, total * sizeof(uint64_t));

    uint64_t* const any = m_masks;  // class 0: the "?" positions
    uint64_t* const star = m_masks + static_cast<size_t>(m_classes) * m_words;
    uint32_t state = 0;
    forEachMerged(pattern, [&](unsigned char c) {
        if (c == '*') {
            setBit(star, state);
        } else if (c == '?') {
            setBit(any, state);
        } else {
            setBit(m_masks + static_cast<size_t>(m_class[c]) * m_words, state);
        }
        ++state;
    });
    // A "?" advances every byte, so every class has the "?" positions too.
    for (uint32_t k = 1; k < m_classes; ++k) {
        uint64_t* mask = m_masks + static_cast<size_t>(k) * m_words;
        for (uint32_t w = 0; w < m_words; ++w) mask[w] |= any[w];
    }
}

bool WildcardPattern::matches(const char* name) const {
    if (name == nullptr) name = "";
    const uint32_t words = m_words;
    const uint64_t* star = m_masks + static_cast<size_t>(m_classes) * words;

    if (words == 1) {
        uint64_t states = 1;
        closeOverStars(&states, star, 1);
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
            // A matching byte moves a state one on; a "*" keeps its state,
            // having swallowed the byte.
            states = ((states & m_masks[m_class[*p]]) << 1) | (states & *star);
            if (states == 0) return false;
            closeOverStars(&states, star, 1);
        }
        return testBit(&states, m_states - 1);
    }

    std::vector<uint64_t> sets(2 * static_cast<size_t>(words), 0);
    uint64_t* current = sets.data();
    uint64_t* next = current + words;
    current[0] = 1;
    closeOverStars(current, star, words);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        const uint64_t* advance = m_masks + static_cast<size_t>(m_class[*p]) * words;
        uint64_t carry = 0;
        uint64_t any = 0;
        for (uint32_t w = 0; w < words; ++w) {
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

namespace {

// The patterns file names are usually matched against: a literal text with
// at most one "*", at its start or its end ("*.vkr", "Config*", "a.ini").
// They are answered by comparing the text directly, without building the
// state tables; every other pattern returns false here and goes the general
// way.
bool matchSimple(const char* pattern, const char* name, bool* matched) {
    const bool leadingStar = pattern[0] == '*';
    const char* literal = leadingStar ? pattern + 1 : pattern;
    const size_t span = strcspn(literal, "*?");
    const bool trailingStar = !leadingStar && literal[span] == '*' && literal[span + 1] == '\0';
    if (literal[span] != '\0' && !trailingStar) return false;
    const size_t nameLength = strlen(name);
    if (leadingStar) {
        *matched = nameLength >= span && memcmp(name + nameLength - span, literal, span) == 0;
    } else if (trailingStar) {
        *matched = nameLength >= span && memcmp(name, literal, span) == 0;
    } else {
        *matched = nameLength == span && memcmp(name, literal, span) == 0;
    }
    return true;
}

}  // namespace

bool matchWildcard(const char* pattern, const char* name) {
    if (pattern == nullptr) pattern = "";
    if (name == nullptr) name = "";
    bool matched = false;
    if (matchSimple(pattern, name, &matched)) return matched;
    return path_detail::WildcardPattern(pattern).matches(name);
}

}  // namespace path
}  // namespace osdep
}  // namespace vyn
}  // namespace zq
