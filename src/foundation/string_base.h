// The foundation's strings: one template, two widths.
//
//   WideString    StringBase<WCHAR, char, WCHAR>   16-bit code units
//   NarrowString  StringBase<char, WCHAR, WCHAR>   8-bit characters
//
// A string holds three pointers (start of the buffer, end of the text, end of
// the capacity) into a buffer of the C heap that it never shares.  The
// buffer always has room for one character more than the capacity, and the
// character at the end of the text is always zero, so c_str() can be handed
// to the operating system at any time without a copy.  Even an empty string
// owns a buffer.  The length may include zero characters (see containsNul).
//
// Sizes, positions and counts are 32-bit; npos (0xFFFFFFFF) means "to the
// end" as a count and "not found" as a result.  No length reaches npos.
//
// Capacity, as callers may observe it through capacity():
//   - constructors allocate exactly the length they need;
//   - appending grows the capacity to twice the new length when it must grow,
//     and to exactly the new length when that larger block is not to be had;
//   - assigning, erasing, replacing and reading a serialised form apply the
//     fit rule: the capacity becomes exactly the new length when it is
//     smaller than that length or more than twice it, and is kept otherwise.
// An operation that cannot get its memory raises std::bad_alloc and leaves
// the string as it was.  Where the capacity changes and old text is still
// needed, the new text is built in a fresh block and the old one released
// afterwards (rather than reallocating and moving text about), which keeps
// that promise at the cost of nothing the caller can see.
//
// Case-insensitive comparisons (compareNoCase, ==, !=, <, >, <=, >=) fold
// only the letters a-z to A-Z; every other character, every wide unit above
// 0xFF included, compares by its value.
//
// The third template argument names the 16-bit unit type through which the
// two widths meet (it is WCHAR in both).
//
// Strings are plain values: one thread uses one string at a time.
#ifndef VKSUTILS_FOUNDATION_STRING_BASE_H
#define VKSUTILS_FOUNDATION_STRING_BASE_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/c_heap.h"
#include "foundation/c_locale_upper.h"
#include "foundation/fold_word.h"
#include "foundation/little_endian.h"
#include "foundation/osdep/text_conversion.h"
#include "foundation/source_position.h"
#include "foundation/utf8.h"
#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {

namespace string_detail {

// Raise OutOfRange2 ("String offset out of range") and BoundExceeded2
// ("Resulting string too large"); out of line so that the callers stay small.
[[noreturn]] void raiseOffsetOutOfRange(const char* file, int32_t line);
[[noreturn]] void raiseTooLarge(const char* file, int32_t line);

inline uint32_t unitValue(char c) { return static_cast<unsigned char>(c); }
inline uint32_t unitValue(WCHAR c) { return static_cast<uint32_t>(c); }

inline uint32_t terminatedLength(const char* text) {
    return text ? static_cast<uint32_t>(strlen(text)) : 0;
}

inline uint32_t terminatedLength(const WCHAR* text) {
    if (text == nullptr) return 0;
    const WCHAR* p = text;
    while (*p) ++p;
    return static_cast<uint32_t>(p - text);
}

// The length of a terminated text, but never more than limit characters;
// nothing past limit is read.
template <typename C>
inline uint32_t boundedLength(const C* text, uint32_t limit) {
    if (text == nullptr) return 0;
    uint32_t n = 0;
    while (n < limit && text[n]) ++n;
    return n;
}

// The difference of two lengths as a three-way result whose sign is right
// for every pair of 32-bit lengths.
inline int32_t lengthDifference(uint32_t a, uint32_t b) {
    const int64_t d = static_cast<int64_t>(a) - static_cast<int64_t>(b);
    if (d > INT32_MAX) return INT32_MAX;
    if (d < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// Eight bytes of text as one word, for comparing several characters at a
// time.  Which character lands in which byte depends on the host, but both
// sides are loaded alike and a difference is always located character by
// character afterwards, so results never depend on byte order.
inline uint64_t loadWord(const void* p) {
    uint64_t word;
    memcpy(&word, p, sizeof word);
    return word;
}

// a-z folded to A-Z in every character of a word, without branches.
inline uint64_t foldWord(uint64_t word, char) { return foldNarrowWord(word); }

// As foldNarrowWord (foundation/fold_word.h), in four 16-bit lanes.
inline uint64_t foldWord(uint64_t word, WCHAR) {
    const uint64_t ones = 0x0001000100010001ull;
    const uint64_t high = 0x8000800080008000ull;
    const uint64_t low15 = word & ~high;
    const uint64_t geA = low15 + ones * (0x8000 - 'a');
    const uint64_t gtZ = low15 + ones * (0x8000 - 'z' - 1);
    const uint64_t lower = geA & ~gtZ & ~word & high;
    return word ^ (lower >> 10);
}

// The index, within a word, of the first character whose bits are set in
// diff (which is not zero).  The first character is in the lowest bytes of
// a little-endian word and in the highest of a big-endian one.
template <typename C>
inline uint32_t firstLane(uint64_t diff) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return static_cast<uint32_t>(__builtin_clzll(diff)) / (8 * sizeof(C));
#else
    return static_cast<uint32_t>(__builtin_ctzll(diff)) / (8 * sizeof(C));
#endif
}

// The three-way comparison behind compare (Fold false) and compareNoCase
// (Fold true): the difference of the first differing (folded) characters,
// else the difference of the lengths.  Texts of a word or more go a word at
// a time, the last word overlapping the one before it.
template <bool Fold, typename C>
inline int32_t compareRuns(const C* a, uint32_t na, const C* b, uint32_t nb) {
    const uint32_t n = na < nb ? na : nb;
    constexpr uint32_t k_PerWord = sizeof(uint64_t) / sizeof(C);
    if (n >= k_PerWord) {
        uint32_t i = 0;
        for (;; i += k_PerWord) {
            if (n - i < k_PerWord) {
                if (i == n) break;
                i = n - k_PerWord;  // the characters before were equal
            }
            const uint64_t x = loadWord(a + i);
            const uint64_t y = loadWord(b + i);
            if (x != y) {
                const uint64_t diff = Fold ? foldWord(x, C()) ^ foldWord(y, C()) : x ^ y;
                if (diff != 0) {
                    const uint32_t k = i + firstLane<C>(diff);
                    const uint32_t cx = Fold ? cLocaleUpper(unitValue(a[k])) : unitValue(a[k]);
                    const uint32_t cy = Fold ? cLocaleUpper(unitValue(b[k])) : unitValue(b[k]);
                    return static_cast<int32_t>(cx) - static_cast<int32_t>(cy);
                }
            }
            if (i + k_PerWord == n) break;
        }
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t x = unitValue(a[i]);
            uint32_t y = unitValue(b[i]);
            if (x != y) {
                if (Fold) {
                    x = cLocaleUpper(x);
                    y = cLocaleUpper(y);
                }
                if (x != y) return static_cast<int32_t>(x) - static_cast<int32_t>(y);
            }
        }
    }
    return lengthDifference(na, nb);
}

template <typename C>
inline int32_t compareUnits(const C* a, uint32_t na, const C* b, uint32_t nb) {
    return compareRuns<false>(a, na, b, nb);
}

#if defined(__SSE2__)
// The lanes of sixteen narrow characters where x and y are one letter in
// both cases: they differ in the 0x20 bit alone, and x with that bit set is
// a lower-case letter.  The range test is a signed compare after moving 'a'
// to -128; bytes from 0x80 up never land in it.
inline __m128i sameLetterOtherCase(__m128i x, __m128i y) {
    const __m128i caseBit = _mm_set1_epi8(0x20);
    const __m128i onlyCase = _mm_cmpeq_epi8(_mm_xor_si128(x, y), caseBit);
    const __m128i moved =
        _mm_add_epi8(_mm_or_si128(x, caseBit), _mm_set1_epi8(static_cast<char>(0x80 - 'a')));
    const __m128i letter = _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + 26)));
    return _mm_and_si128(onlyCase, letter);
}

// The first differing folded character of the sixteen at a and b, as the
// difference of the folded characters, or 0 when all are equal.
inline int32_t compareNarrowBlock(const char* a, const char* b) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i same = _mm_or_si128(_mm_cmpeq_epi8(x, y), sameLetterOtherCase(x, y));
    const uint32_t equal = static_cast<uint32_t>(_mm_movemask_epi8(same));
    if (equal == 0xFFFFu) return 0;
    const uint32_t k = static_cast<uint32_t>(__builtin_ctz(~equal & 0xFFFFu));
    return static_cast<int32_t>(cLocaleUpper(unitValue(a[k]))) -
           static_cast<int32_t>(cLocaleUpper(unitValue(b[k])));
}

// The folded comparison of narrow texts of sixteen characters or more,
// sixteen at a time, the last block overlapping the one before it.
inline int32_t compareNarrowNoCaseBlocks(const char* a, uint32_t na, const char* b, uint32_t nb) {
    const uint32_t n = na < nb ? na : nb;
    uint32_t i = 0;
    for (; n - i >= 16; i += 16) {
        const int32_t order = compareNarrowBlock(a + i, b + i);
        if (order != 0) return order;
    }
    if (i < n) {
        // The characters before n - 16 were equal.
        const int32_t order = compareNarrowBlock(a + n - 16, b + n - 16);
        if (order != 0) return order;
    }
    return lengthDifference(na, nb);
}
#endif

template <typename C>
inline int32_t compareUnitsNoCase(const C* a, uint32_t na, const C* b, uint32_t nb) {
#if defined(__SSE2__)
    if constexpr (sizeof(C) == 1) {
        if (na >= 16 && nb >= 16) return compareNarrowNoCaseBlocks(a, na, b, nb);
    }
#endif
    return compareRuns<true>(a, na, b, nb);
}

template <typename C>
inline const C* findUnit(const C* first, uint32_t count, C c) {
    if constexpr (sizeof(C) == 1) {
        return static_cast<const C*>(memchr(first, static_cast<unsigned char>(c), count));
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            if (first[i] == c) return first + i;
        }
        return nullptr;
    }
}

// The units of the other width, converted one for one.
inline void convertUnits(const char* source, uint32_t count, WCHAR* target) {
    osdep::widenUnits(source, count, target);
}
inline void convertUnits(const WCHAR* source, uint32_t count, char* target) {
    osdep::narrowUnits(source, count, target);
}

}  // namespace string_detail

template <typename C, typename O, typename W>
class StringBase {
    static_assert(sizeof(W) == 2, "the widths meet in 16-bit units");
    static_assert((sizeof(C) == 1 && sizeof(O) == 2) || (sizeof(C) == 2 && sizeof(O) == 1),
                  "one width is narrow, the other wide");

public:
    typedef C value_type;
    typedef uint32_t size_type;
    typedef C* iterator;
    typedef const C* const_iterator;
    typedef StringBase<O, C, W> OtherWidth;

    static constexpr uint32_t npos = 0xFFFFFFFFu;
    // The longest text a string can hold: one less than npos.
    static constexpr uint32_t k_MaxLength = 0xFFFFFFFEu;
    // The longest text the host can hold in one block (less than
    // k_MaxLength on a 32-bit host).
    static constexpr uint32_t k_HostMaxLength =
        static_cast<uint64_t>(PTRDIFF_MAX) / sizeof(C) - 1 < k_MaxLength
            ? static_cast<uint32_t>(static_cast<uint64_t>(PTRDIFF_MAX) / sizeof(C) - 1)
            : k_MaxLength;

    // --- Construction -----------------------------------------------------

    StringBase() { allocateExactly(0); }

    // A null pointer is the empty text.
    StringBase(const C* text) { initCopy(text, string_detail::terminatedLength(text)); }

    // Exactly count characters, zero characters included.
    StringBase(const C* text, uint32_t count) { initCopy(text, text ? count : 0); }

    // The characters of [first, last).  A template only so that a call with
    // a literal 0 as second argument means the count form.
    template <typename P, typename = std::enable_if_t<std::is_same<P, const C*>::value ||
                                                      std::is_same<P, C*>::value>>
    StringBase(P first, P last) {
        initCopy(first, rangeLength(first, last));
    }

    StringBase(uint32_t count, C c) {
        if (count > k_MaxLength) string_detail::raiseTooLarge(VYN_SOURCE_FILE, __LINE__);
        allocateExactly(count);
        fill(m_start, count, c);
    }

    StringBase(const StringBase& other) { initCopy(other.m_start, other.size()); }

    // The substring of other from pos, count characters at most.
    StringBase(const StringBase& other, uint32_t pos, uint32_t count = npos) {
        const uint32_t n = other.clippedCount(pos, count);
        initCopy(other.m_start + pos, n);
    }

    // The concatenation of a and b (what + builds).
    StringBase(const StringBase& a, const StringBase& b) {
        initConcat(a.m_start, a.size(), b.m_start, b.size());
    }

    // Text of the other width, converted unit for unit (see
    // text_conversion.h); the buffer has exactly the converted length.
    explicit StringBase(const O* text) { initConvert(text, string_detail::terminatedLength(text)); }
    StringBase(const O* text, uint32_t count) { initConvert(text, text ? count : 0); }
    template <
        typename P,
        typename = std::enable_if_t<std::is_same<P, const O*>::value || std::is_same<P, O*>::value>,
        typename = void>
    StringBase(P first, P last) {
        initConvert(first, rangeLength(first, last));
    }
    explicit StringBase(const OtherWidth& other) { initConvert(other.data(), other.size()); }

    ~StringBase() { g_CHeap.release(m_start); }

    // --- Size and access --------------------------------------------------

    uint32_t size() const { return static_cast<uint32_t>(m_finish - m_start); }
    uint32_t length() const { return size(); }
    bool empty() const { return m_finish == m_start; }
    uint32_t capacity() const { return static_cast<uint32_t>(m_endOfStorage - m_start); }

    const C* c_str() const { return m_start; }
    const C* data() const { return m_start; }
    C* begin() { return m_start; }
    C* end() { return m_finish; }
    const C* begin() const { return m_start; }
    const C* end() const { return m_finish; }

    // Unchecked.
    C& operator[](uint32_t index) { return m_start[index]; }
    const C& operator[](uint32_t index) const { return m_start[index]; }

    // --- Assignment -------------------------------------------------------

    // assign() leaves a string assigned to itself as it is.
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
    StringBase& operator=(const StringBase& other) { return assign(other); }
    StringBase& operator=(const C* text) { return assign(text); }
    StringBase& operator=(const O* text) { return assign(text); }
    StringBase& operator=(const OtherWidth& other) { return assign(other); }

    StringBase& assign(const StringBase& other) {
        if (&other != this) assign(other.m_start, other.size());
        return *this;
    }

    StringBase& assign(const C* text) {
        if (text == m_start) return *this;
        return assign(text, string_detail::terminatedLength(text));
    }

    // A pointer equal to the string's own buffer changes nothing; any other
    // pointer into it is read before the buffer changes.
    StringBase& assign(const C* text, uint32_t count) {
        if (text == m_start) return *this;
        if (text == nullptr) count = 0;
        if (fits(count) && !pointsIntoBuffer(text)) {
            // memmove: the compiler cannot see that the text lies elsewhere.
            if (count != 0) memmove(m_start, text, count * sizeof(C));
            setLength(count);
        } else {
            rebuild(0, size(), text, count);
        }
        return *this;
    }

    StringBase& assign(const O* text) {
        return assign(text, string_detail::terminatedLength(text));
    }

    StringBase& assign(const O* text, uint32_t count) {
        if (text == nullptr) count = 0;
        C* target = prepareOverwrite(count);
        string_detail::convertUnits(text, count, target);
        return *this;
    }

    StringBase& assign(const OtherWidth& other) { return assign(other.data(), other.size()); }

    // --- Appending --------------------------------------------------------

    StringBase& operator+=(const StringBase& other) { return append(other); }
    StringBase& operator+=(const C* text) { return append(text); }
    StringBase& operator+=(C c) {
        push_back(c);
        return *this;
    }

    StringBase& append(const StringBase& other) { return append(other.m_start, other.size()); }

    StringBase& append(const StringBase& other, uint32_t pos, uint32_t count) {
        const uint32_t n = other.clippedCount(pos, count);
        return append(other.m_start + pos, n);
    }

    StringBase& append(const C* text) {
        return append(text, string_detail::terminatedLength(text));
    }

    // The text may lie in this string's own buffer (appending a string to
    // itself doubles it): it is read from wherever the buffer has moved to.
    StringBase& append(const C* text, uint32_t count) {
        if (text == nullptr || count == 0) return *this;
        if (count > static_cast<uint32_t>(m_endOfStorage - m_finish)) {
            text = growForAppend(count, text);
        }
        memmove(m_finish, text, count * sizeof(C));
        m_finish += count;
        *m_finish = 0;
        return *this;
    }

    StringBase& append(uint32_t count, C c) {
        if (count == 0) return *this;
        if (count > static_cast<uint32_t>(m_endOfStorage - m_finish)) growForAppend(count, nullptr);
        // The buffer now has room for count more, so this never raises; it
        // tells the compiler that the fill stays within one object.
        if (count > k_HostMaxLength) raiseOutOfMemory();
        fill(m_finish, count, c);
        m_finish += count;
        *m_finish = 0;
        return *this;
    }

    void push_back(C c) {
        if (m_finish == m_endOfStorage) growForAppend(1, nullptr);
        *m_finish++ = c;
        *m_finish = 0;
    }

    // Room for at least count characters without further growth.  Grows to
    // exactly count; never shrinks.
    void reserve(uint32_t count) {
        if (count > k_MaxLength) string_detail::raiseTooLarge(VYN_SOURCE_FILE, __LINE__);
        if (count > capacity()) reallocateOrRaise(count);
    }

    // --- Changing the text ------------------------------------------------

    StringBase& erase(uint32_t pos = 0, uint32_t count = npos) {
        const uint32_t n = clippedCount(pos, count);
        rebuild(pos, n, nullptr, 0);
        return *this;
    }

    // Removes [first, last) and returns a pointer to the character that now
    // follows the removed ones.
    C* erase(C* first, C* last) {
        const uint32_t pos = static_cast<uint32_t>(first - m_start);
        erase(pos, static_cast<uint32_t>(last - first));
        return m_start + pos;
    }

    void clear() { erase(0, npos); }

    // Replaces count characters from pos by the part of other from otherPos,
    // otherCount characters at most.  other may be this string.
    StringBase& replace(uint32_t pos, uint32_t count, const StringBase& other,
                        uint32_t otherPos = 0, uint32_t otherCount = npos) {
        const uint32_t removed = clippedCount(pos, count);
        const uint32_t inserted = other.clippedCount(otherPos, otherCount);
        rebuild(pos, removed, other.m_start + otherPos, inserted);
        return *this;
    }

    void resize(uint32_t count, C c = C()) {
        const uint32_t n = size();
        if (count < n) {
            erase(count, npos);
        } else if (count > n) {
            append(count - n, c);
        }
    }

    void swap(StringBase& other) noexcept {
        C* p = m_start;
        m_start = other.m_start;
        other.m_start = p;
        p = m_finish;
        m_finish = other.m_finish;
        other.m_finish = p;
        p = m_endOfStorage;
        m_endOfStorage = other.m_endOfStorage;
        other.m_endOfStorage = p;
    }

    // --- Parts ------------------------------------------------------------

    StringBase substr(uint32_t pos = 0, uint32_t count = npos) const {
        return StringBase(*this, pos, count);
    }

    // Copies up to count characters from pos into destination and returns
    // how many it copied; writes no terminator.
    uint32_t copy(C* destination, uint32_t count, uint32_t pos = 0) const {
        const uint32_t n = clippedCount(pos, count);
        if (n != 0) memcpy(destination, m_start + pos, n * sizeof(C));
        return n;
    }

    bool containsNul() const { return string_detail::findUnit(m_start, size(), C()) != nullptr; }

    // --- Searching --------------------------------------------------------
    // A start at or beyond the length finds nothing, even the empty text.

    uint32_t find(C c, uint32_t start = 0) const {
        const uint32_t n = size();
        if (start >= n) return npos;
        const C* hit = string_detail::findUnit(m_start + start, n - start, c);
        return hit ? static_cast<uint32_t>(hit - m_start) : npos;
    }

    uint32_t find(const StringBase& needle, uint32_t start = 0) const {
        return findUnits(needle.m_start, needle.size(), start);
    }
    uint32_t find(const C* needle, uint32_t start = 0) const {
        return findUnits(needle, string_detail::terminatedLength(needle), start);
    }

    // The last occurrence that begins at or before start.
    uint32_t rfind(C c, uint32_t start = npos) const {
        const uint32_t n = size();
        if (n == 0) return npos;
        for (uint32_t i = start < n - 1 ? start : n - 1;; --i) {
            if (m_start[i] == c) return i;
            if (i == 0) return npos;
        }
    }

    uint32_t rfind(const StringBase& needle, uint32_t start = npos) const {
        return rfindUnits(needle.m_start, needle.size(), start);
    }
    uint32_t rfind(const C* needle, uint32_t start = npos) const {
        return rfindUnits(needle, string_detail::terminatedLength(needle), start);
    }

    uint32_t find_first_of(const StringBase& set, uint32_t start = 0) const {
        return findFirstOf(set.m_start, set.size(), start, true);
    }
    uint32_t find_first_of(const C* set, uint32_t start = 0) const {
        return findFirstOf(set, string_detail::terminatedLength(set), start, true);
    }
    uint32_t find_first_of(C c, uint32_t start = 0) const {
        return findFirstOf(&c, 1, start, true);
    }

    uint32_t find_first_not_of(const StringBase& set, uint32_t start = 0) const {
        return findFirstOf(set.m_start, set.size(), start, false);
    }
    uint32_t find_first_not_of(const C* set, uint32_t start = 0) const {
        return findFirstOf(set, string_detail::terminatedLength(set), start, false);
    }
    uint32_t find_first_not_of(C c, uint32_t start = 0) const {
        return findFirstOf(&c, 1, start, false);
    }

    uint32_t find_last_of(const StringBase& set, uint32_t start = npos) const {
        return findLastOf(set.m_start, set.size(), start, true);
    }
    uint32_t find_last_of(const C* set, uint32_t start = npos) const {
        return findLastOf(set, string_detail::terminatedLength(set), start, true);
    }
    uint32_t find_last_of(C c, uint32_t start = npos) const {
        return findLastOf(&c, 1, start, true);
    }

    uint32_t find_last_not_of(const StringBase& set, uint32_t start = npos) const {
        return findLastOf(set.m_start, set.size(), start, false);
    }
    uint32_t find_last_not_of(const C* set, uint32_t start = npos) const {
        return findLastOf(set, string_detail::terminatedLength(set), start, false);
    }
    uint32_t find_last_not_of(C c, uint32_t start = npos) const {
        return findLastOf(&c, 1, start, false);
    }

    // --- Comparing --------------------------------------------------------

    // Character by character as unsigned values: the difference at the first
    // difference, else the difference of the lengths.
    int32_t compare(const StringBase& other) const {
        return string_detail::compareUnits(m_start, size(), other.m_start, other.size());
    }

    // As compare, after folding a-z to A-Z.
    int32_t compareNoCase(const StringBase& other) const {
        return string_detail::compareUnitsNoCase(m_start, size(), other.m_start, other.size());
    }

    // The count characters from pos (clipped to the text) against the first
    // textCount characters of a terminated text (clipped to its terminator).
    int32_t compareNoCase(uint32_t pos, uint32_t count, const C* text, uint32_t textCount) const {
        const uint32_t n = clippedCount(pos, count);
        return string_detail::compareUnitsNoCase(m_start + pos, n, text,
                                                 string_detail::boundedLength(text, textCount));
    }

    // --- Wire forms -------------------------------------------------------
    // Wide: 4-byte little-endian byte count N, then N bytes of UTF-8.
    // Narrow: 4-byte little-endian count N = length + 1, the text, a zero.
    // The writer checks the whole form before writing anything; the reader
    // checks each count before reading.  Both advance the cursor past the
    // form, and only when they succeed.

    void serialize(uint8_t*& cursor, const uint8_t* end) const {
        if constexpr (sizeof(C) == 2) {
            const uint32_t bytes = WideToUtf8Length(m_start, m_finish);
            checkWriteBounds(cursor, uint64_t{4} + bytes, end);
            storeUInt32LE(cursor, bytes);
            cursor = utf8::encode(m_start, m_finish, cursor + 4);
        } else {
            const uint32_t n = size();
            checkWriteBounds(cursor, uint64_t{5} + n, end);
            storeUInt32LE(cursor, n + 1);
            if (n != 0) memcpy(cursor + 4, m_start, n);
            cursor[4 + static_cast<size_t>(n)] = 0;
            cursor += 5 + static_cast<size_t>(n);
        }
    }

    void deserialize(const uint8_t*& cursor, const uint8_t* end) {
        const uint8_t* p = cursor;
        const uint32_t bytes = getUInt32LE(p, end);
        checkReadBounds(p, bytes, end);
        if constexpr (sizeof(C) == 2) {
            // Checking the bytes first leaves the string untouched when they
            // are not valid UTF-8.
            const uint32_t units = Utf8ToWideLength(p, bytes);
            C* target = prepareOverwrite(units);
            utf8::decodeChecked(p, bytes, target);
        } else {
            if (bytes == 0 || p[bytes - 1] != 0) {
                raiseDeserializationError(VYN_SOURCE_FILE, __LINE__);
            }
            assign(reinterpret_cast<const C*>(p), bytes - 1);
        }
        cursor = p + bytes;
    }

    void deserialize(uint8_t*& cursor, const uint8_t* end) {
        const uint8_t* p = cursor;
        deserialize(p, end);
        cursor += p - cursor;
    }

    // --- Concatenation: a new string of exactly the joined length ---------

    friend StringBase operator+(const StringBase& a, const StringBase& b) {
        return StringBase(a, b);
    }
    friend StringBase operator+(const StringBase& a, const C* b) {
        return StringBase(a.m_start, a.size(), b, string_detail::terminatedLength(b));
    }
    friend StringBase operator+(const C* a, const StringBase& b) {
        return StringBase(a, string_detail::terminatedLength(a), b.m_start, b.size());
    }
    friend StringBase operator+(const StringBase& a, C b) {
        return StringBase(a.m_start, a.size(), &b, 1);
    }

private:
    template <typename, typename, typename>
    friend class StringBase;

    StringBase(const C* a, uint32_t na, const C* b, uint32_t nb) { initConcat(a, na, b, nb); }

    // --- Allocation -------------------------------------------------------

    // Bytes for a buffer of the given capacity (one more character than it),
    // or 0 when that does not fit the host's sizes.
    static size_t bufferBytes(uint64_t capacity) {
        const uint64_t bytes = (capacity + 1) * sizeof(C);
        return bytes > static_cast<uint64_t>(SIZE_MAX) ? 0 : static_cast<size_t>(bytes);
    }

    static C* allocateBuffer(uint32_t capacity) {
        const size_t bytes = bufferBytes(capacity);
        void* block = bytes ? g_CHeap.allocate(bytes) : nullptr;
        if (block == nullptr) raiseOutOfMemory();
        return static_cast<C*>(block);
    }

    // Makes this string own a fresh buffer of exactly count characters of
    // capacity, its length count and its terminator written.
    void allocateExactly(uint32_t count) {
        m_start = allocateBuffer(count);
        m_finish = m_start + count;
        m_endOfStorage = m_finish;
        *m_finish = 0;
    }

    void initCopy(const C* text, uint32_t count) {
        if (count > k_MaxLength) string_detail::raiseTooLarge(VYN_SOURCE_FILE, __LINE__);
        allocateExactly(count);
        if (count != 0) memcpy(m_start, text, count * sizeof(C));
    }

    void initConcat(const C* a, uint32_t na, const C* b, uint32_t nb) {
        if (nb > k_MaxLength - na) string_detail::raiseTooLarge(VYN_SOURCE_FILE, __LINE__);
        allocateExactly(na + nb);
        if (na != 0) memcpy(m_start, a, na * sizeof(C));
        if (nb != 0) memcpy(m_start + na, b, nb * sizeof(C));
    }

    // Narrowing and widening keep the length, so the text is converted
    // straight into a buffer of exactly the converted length, with no
    // intermediate copy; the result is the same text and capacity.
    void initConvert(const O* text, uint32_t count) {
        if (count > k_MaxLength) string_detail::raiseTooLarge(VYN_SOURCE_FILE, __LINE__);
        allocateExactly(count);
        string_detail::convertUnits(text, count, m_start);
    }

    template <typename P>
    static uint32_t rangeLength(P first, P last) {
        if (first == nullptr || last == nullptr || last <= first) return 0;
        return static_cast<uint32_t>(last - first);
    }

    static void fill(C* target, uint32_t count, C c) {
        if constexpr (sizeof(C) == 1) {
            memset(target, static_cast<unsigned char>(c), count);
        } else {
            for (uint32_t i = 0; i < count; ++i) target[i] = c;
        }
    }

    void setLength(uint32_t count) {
        m_finish = m_start + count;
        *m_finish = 0;
    }

    // The fit rule: a buffer may stay when its capacity is at least the new
    // length and at most twice it.
    bool fits(uint32_t length) const {
        const uint32_t cap = capacity();
        return cap >= length && cap <= uint64_t{2} * length;
    }

    // Whether p lies in this string's buffer (its terminator included).
    bool pointsIntoBuffer(const C* p) const {
        const uintptr_t address = reinterpret_cast<uintptr_t>(p);
        return address >= reinterpret_cast<uintptr_t>(m_start) &&
               address <= reinterpret_cast<uintptr_t>(m_endOfStorage);
    }

    // Reallocates to exactly the given capacity, keeping the text.
    void reallocateOrRaise(uint32_t cap) {
        const size_t bytes = bufferBytes(cap);
        void* block = bytes ? g_CHeap.reallocate(m_start, bytes) : nullptr;
        if (block == nullptr) raiseOutOfMemory();
        adopt(static_cast<C*>(block), size(), cap);
    }

    void adopt(C* buffer, uint32_t length, uint32_t cap) {
        m_start = buffer;
        m_finish = buffer + length;
        m_endOfStorage = buffer + cap;
    }

    // Grows the buffer for count more characters: to twice the new length,
    // or exactly the new length when the larger block cannot be had.  text,
    // when it points into the buffer, is returned where it now lies.
    const C* growForAppend(uint32_t count, const C* text) {
        const uint32_t n = size();
        if (count > k_MaxLength - n) string_detail::raiseTooLarge(VYN_SOURCE_FILE, __LINE__);
        const uint32_t length = n + count;
        const bool inside = text != nullptr && pointsIntoBuffer(text);
        const size_t offset = inside ? static_cast<size_t>(text - m_start) : 0;
        uint64_t cap = uint64_t{2} * length;
        if (cap > k_MaxLength) cap = k_MaxLength;
        size_t bytes = bufferBytes(cap);
        void* block = bytes ? g_CHeap.reallocate(m_start, bytes) : nullptr;
        if (block == nullptr) {
            cap = length;
            bytes = bufferBytes(cap);
            block = bytes ? g_CHeap.reallocate(m_start, bytes) : nullptr;
            if (block == nullptr) raiseOutOfMemory();
        }
        adopt(static_cast<C*>(block), n, static_cast<uint32_t>(cap));
        return inside ? m_start + offset : text;
    }

    // Makes the buffer hold count characters by the fit rule, to be
    // overwritten whole; the old text is not kept.  Returns the buffer.
    C* prepareOverwrite(uint32_t count) {
        if (count > k_MaxLength) string_detail::raiseTooLarge(VYN_SOURCE_FILE, __LINE__);
        if (!fits(count)) {
            C* fresh = allocateBuffer(count);
            g_CHeap.release(m_start);
            adopt(fresh, 0, count);
        }
        setLength(count);
        return m_start;
    }

    // Replaces removed characters from pos by count characters of text
    // (which may lie in this buffer), applying the fit rule.
    void rebuild(uint32_t pos, uint32_t removed, const C* text, uint32_t count) {
        const uint32_t n = size();
        const uint32_t tail = n - pos - removed;
        const uint64_t wanted = uint64_t{n} - removed + count;
        if (wanted > k_MaxLength) string_detail::raiseTooLarge(VYN_SOURCE_FILE, __LINE__);
        const uint32_t length = static_cast<uint32_t>(wanted);
        const bool inside = count != 0 && pointsIntoBuffer(text);
        if (fits(length) && !inside) {
            C* at = m_start + pos;
            if (tail != 0 && count != removed) {
                memmove(at + count, at + removed, tail * sizeof(C));
            }
            if (count != 0) memcpy(at, text, count * sizeof(C));
            setLength(length);
            return;
        }
        const uint32_t cap = fits(length) ? capacity() : length;
        C* fresh = allocateBuffer(cap);
        if (pos != 0) memcpy(fresh, m_start, pos * sizeof(C));
        if (count != 0) memcpy(fresh + pos, text, count * sizeof(C));
        if (tail != 0) memcpy(fresh + pos + count, m_start + pos + removed, tail * sizeof(C));
        g_CHeap.release(m_start);
        adopt(fresh, length, cap);
        *m_finish = 0;
    }

    // The count characters that exist from pos on; OutOfRange2 when pos lies
    // beyond the end (pos equal to the length is the empty tail).
    uint32_t clippedCount(uint32_t pos, uint32_t count) const {
        const uint32_t n = size();
        if (pos > n) string_detail::raiseOffsetOutOfRange(VYN_SOURCE_FILE, __LINE__);
        return count < n - pos ? count : n - pos;
    }

    uint32_t findUnits(const C* needle, uint32_t count, uint32_t start) const {
        const uint32_t n = size();
        if (start >= n) return npos;
        if (count == 0) return start;
        if (count > n - start) return npos;
        const C* const last = m_start + (n - count);
        for (const C* p = m_start + start; p <= last; ++p) {
            p = string_detail::findUnit(p, static_cast<uint32_t>(last - p) + 1, needle[0]);
            if (p == nullptr) return npos;
            if (memcmp(p + 1, needle + 1, (count - 1) * sizeof(C)) == 0) {
                return static_cast<uint32_t>(p - m_start);
            }
        }
        return npos;
    }

    uint32_t rfindUnits(const C* needle, uint32_t count, uint32_t start) const {
        const uint32_t n = size();
        if (count > n) return npos;
        for (uint32_t i = start < n - count ? start : n - count;; --i) {
            if (count == 0 || memcmp(m_start + i, needle, count * sizeof(C)) == 0) return i;
            if (i == 0) return npos;
        }
    }

    static bool inSet(const C* set, uint32_t setCount, C c) {
        return string_detail::findUnit(set, setCount, c) != nullptr;
    }

    uint32_t findFirstOf(const C* set, uint32_t setCount, uint32_t start, bool member) const {
        const uint32_t n = size();
        for (uint32_t i = start; i < n; ++i) {
            if (inSet(set, setCount, m_start[i]) == member) return i;
        }
        return npos;
    }

    uint32_t findLastOf(const C* set, uint32_t setCount, uint32_t start, bool member) const {
        const uint32_t n = size();
        if (n == 0) return npos;
        for (uint32_t i = start < n - 1 ? start : n - 1;; --i) {
            if (inSet(set, setCount, m_start[i]) == member) return i;
            if (i == 0) return npos;
        }
    }

    C* m_start;         // start of the buffer
    C* m_finish;        // end of the text; always holds a zero character
    C* m_endOfStorage;  // end of the capacity; the buffer has one more
};

typedef StringBase<WCHAR, char, WCHAR> WideString;
typedef StringBase<char, WCHAR, WCHAR> NarrowString;

extern template class StringBase<WCHAR, char, WCHAR>;
extern template class StringBase<char, WCHAR, WCHAR>;

template <typename C, typename O, typename W>
inline void swap(StringBase<C, O, W>& a, StringBase<C, O, W>& b) noexcept {
    a.swap(b);
}

// --- Relational operators: case-insensitive (a-z folded) -------------------
// Folding keeps lengths, so strings of different lengths are never equal.

template <typename C, typename O, typename W>
inline bool operator==(const StringBase<C, O, W>& a, const StringBase<C, O, W>& b) {
    return a.size() == b.size() && a.compareNoCase(b) == 0;
}

template <typename C, typename O, typename W>
inline bool operator!=(const StringBase<C, O, W>& a, const StringBase<C, O, W>& b) {
    return !(a == b);
}

template <typename C, typename O, typename W>
inline bool operator<(const StringBase<C, O, W>& a, const StringBase<C, O, W>& b) {
    return a.compareNoCase(b) < 0;
}

template <typename C, typename O, typename W>
inline bool operator>(const StringBase<C, O, W>& a, const StringBase<C, O, W>& b) {
    return a.compareNoCase(b) > 0;
}

template <typename C, typename O, typename W>
inline bool operator<=(const StringBase<C, O, W>& a, const StringBase<C, O, W>& b) {
    return a.compareNoCase(b) <= 0;
}

template <typename C, typename O, typename W>
inline bool operator>=(const StringBase<C, O, W>& a, const StringBase<C, O, W>& b) {
    return a.compareNoCase(b) >= 0;
}

// Against terminated text, without building a string.
template <typename C, typename O, typename W>
inline bool operator==(const StringBase<C, O, W>& a, const C* b) {
    const uint32_t n = string_detail::terminatedLength(b);
    return a.size() == n && string_detail::compareUnitsNoCase(a.data(), a.size(), b, n) == 0;
}

template <typename C, typename O, typename W>
inline bool operator==(const C* a, const StringBase<C, O, W>& b) {
    return b == a;
}

template <typename C, typename O, typename W>
inline bool operator!=(const StringBase<C, O, W>& a, const C* b) {
    return !(a == b);
}

template <typename C, typename O, typename W>
inline bool operator!=(const C* a, const StringBase<C, O, W>& b) {
    return !(b == a);
}

// --- Terminated texts -------------------------------------------------------
// For places that hold no string object.  They compare up to and including
// the first zero character of either text, the way strcmp does, and answer
// the difference of the first differing (folded) characters.  A null pointer
// is the empty text.

int32_t compareTextNoCase(const WCHAR* a, const WCHAR* b);
int32_t compareTextNoCase(const char* a, const char* b);
// Case-sensitive; the narrow one is strcmp.
int32_t compareText(const WCHAR* a, const WCHAR* b);

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_STRING_BASE_H
