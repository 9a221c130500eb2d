// Names as the searches of a document compare them.  Every key and section
// name carries a prefix: its first bytes in upper case, packed big-endian, so
// that comparing two prefixes as numbers orders them as IniCompareNoCase
// orders the names, and most probes of a search never touch the text itself.
//
// This holds for "plain" names, without white space at either end, which is
// what reading and setting store (only a joined run's base or a section name
// given to a set can be otherwise).  For them IniCompareNoCase is the plain
// lexicographic order of the upper-case bytes.  Anything else is compared
// with IniCompareNoCase itself.
#ifndef VKSUTILS_INI_STORE_INI_NAME_H
#define VKSUTILS_INI_STORE_INI_NAME_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "foundation/fold_word.h"
#include "ini/store/ini_compare.h"

constexpr size_t k_IniPrefixBytes = 8;

// The upper-case prefix of length bytes of text, from byte offset on: eight
// bytes, zero-padded.
inline uint64_t iniPrefix(const char* text, size_t length, size_t offset) {
    uint64_t prefix = 0;
    for (size_t i = 0; i < k_IniPrefixBytes; ++i) {
        const size_t at = offset + i;
        const unsigned char c = at < length ? static_cast<unsigned char>(text[at]) : 0;
        prefix = (prefix << 8) | zq::vyn::cLocaleUpper(c);
    }
    return prefix;
}

inline bool iniIsPlain(const char* text, size_t length) {
    return length == 0 || (!iniIsSpace(static_cast<unsigned char>(text[0])) &&
                           !iniIsSpace(static_cast<unsigned char>(text[length - 1])));
}

// The lexicographic order of the upper-case bytes of two plain names.
inline int iniCompareUpperFrom(const char* left, const char* right) {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(left);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(right);
    for (;; ++a, ++b) {
        const unsigned ua = zq::vyn::cLocaleUpper(*a);
        const unsigned ub = zq::vyn::cLocaleUpper(*b);
        if (ua != ub) return ua < ub ? -1 : 1;
        if (ua == 0) return 0;
    }
}

// The hash of names, as the hash indexes of lists use it: in the
// case-insensitive mode over the upper-case bytes without white space at
// either end (the names IniCompareNoCase finds equal hash alike), else over
// every byte.  The first sixteen bytes enter as the two prefix words, which a
// lookup has computed anyway; the rest byte by byte.
constexpr uint32_t k_IniHashPrime = 16777619u;

inline uint32_t iniMixHash(uint64_t first, uint64_t second, size_t length) {
    uint64_t h = first * 0x9E3779B97F4A7C15ull;
    h ^= (second + static_cast<uint64_t>(length)) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0x165667B19E3779F9ull;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

// The hash of length bytes of a name that has no white space at either end
// (after upper-casing when the case is ignored).
inline uint32_t iniHashBytes(const unsigned char* text, size_t length, bool exact) {
    uint64_t words[2] = {0, 0};
    const size_t head = length < 2 * k_IniPrefixBytes ? length : 2 * k_IniPrefixBytes;
    for (size_t i = 0; i < head; ++i) {
        const unsigned c = exact ? text[i] : zq::vyn::cLocaleUpper(text[i]);
        words[i / k_IniPrefixBytes] |= static_cast<uint64_t>(c)
                                       << (8 * (k_IniPrefixBytes - 1 - i % k_IniPrefixBytes));
    }
    uint32_t hash = iniMixHash(words[0], words[1], length);
    for (size_t i = head; i < length; ++i) {
        hash = (hash ^ (exact ? text[i] : zq::vyn::cLocaleUpper(text[i]))) * k_IniHashPrime;
    }
    return hash;
}

// A name being looked up, prepared once for all probes of a search.
struct IniQuery {
    const char* text;     // as given: exact comparisons use it whole
    const char* trimmed;  // leading white space skipped
    size_t length;        // of trimmed
    uint64_t prefix[2];   // of trimmed, bytes 0-7 and 8-15
    bool plain;           // no trailing white space
};

// Eight bytes with a-z turned to A-Z, as cLocaleUpper does byte by byte.
inline uint64_t iniUpperWord(uint64_t word) { return zq::vyn::foldNarrowWord(word); }

// The bytes of memory as a word (of eight or four bytes) whose most
// significant byte is the first.
template <typename Word>
inline Word iniLoadWordBigEndian(const unsigned char* bytes) {
    static_assert(sizeof(Word) == 8 || sizeof(Word) == 4, "a word of eight or four bytes");
    Word word;
    memcpy(&word, bytes, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if constexpr (sizeof(Word) == 8) {
        word = __builtin_bswap64(word);
    } else {
        word = __builtin_bswap32(word);
    }
#endif
    return word;
}

inline uint64_t iniLoadBigEndian(const unsigned char* bytes) {
    return iniLoadWordBigEndian<uint64_t>(bytes);
}

// The length bytes (fewer than eight) at bytes as the top of a zero-padded
// big-endian word, reading none behind them: two overlapping four-byte loads
// from four bytes on, else the first, middle and last byte, which cover one
// to three bytes whole.
inline uint64_t iniLoadShortBigEndian(const unsigned char* bytes, size_t length) {
    if (length >= 4) {
        return (static_cast<uint64_t>(iniLoadWordBigEndian<uint32_t>(bytes)) << 32) |
               (static_cast<uint64_t>(iniLoadWordBigEndian<uint32_t>(bytes + length - 4))
                << (8 * (k_IniPrefixBytes - length)));
    }
    if (length == 0) return 0;
    return (static_cast<uint64_t>(bytes[0]) << 56) |
           (static_cast<uint64_t>(bytes[length / 2]) << (56 - 8 * (length / 2))) |
           (static_cast<uint64_t>(bytes[length - 1]) << (56 - 8 * (length - 1)));
}

// Inlined into every search, which it begins.
__attribute__((always_inline)) inline IniQuery iniMakeQuery(const char* text) {
    IniQuery query;
    query.text = text;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (iniIsSpace(*p)) ++p;
    query.trimmed = reinterpret_cast<const char*>(p);
    const size_t length = strlen(reinterpret_cast<const char*>(p));
    // The first sixteen bytes, zero-padded, as two upper-case prefix words;
    // nothing past the terminator is read.
    uint64_t words[2] = {0, 0};
    if (length >= 2 * k_IniPrefixBytes) {
        words[0] = iniLoadBigEndian(p);
        words[1] = iniLoadBigEndian(p + k_IniPrefixBytes);
    } else if (length >= k_IniPrefixBytes) {
        words[0] = iniLoadBigEndian(p);
        // The last eight bytes end at the terminator; the bytes from 8 on
        // are their low (length - 8) bytes, moved to the top.
        const size_t rest = length - k_IniPrefixBytes;
        if (rest != 0)
            words[1] = iniLoadBigEndian(p + length - k_IniPrefixBytes)
                       << (8 * (k_IniPrefixBytes - rest));
    } else {
        words[0] = iniLoadShortBigEndian(p, length);
    }
    words[0] = iniUpperWord(words[0]);
    words[1] = iniUpperWord(words[1]);
    query.length = length;
    query.prefix[0] = words[0];
    query.prefix[1] = words[1];
    query.plain = length == 0 || !iniIsSpace(p[length - 1]);
    return query;
}

// The case-insensitive hash of a query, asked only by a search through an
// index (a search of a short list needs none), from the prefix words made
// already.
__attribute__((always_inline)) inline uint32_t iniQueryHash(const IniQuery& query) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(query.trimmed);
    if (!query.plain) {
        // Trailing white space stays out of the hash.
        size_t effective = query.length;
        while (effective > 0 && iniIsSpace(p[effective - 1])) --effective;
        return iniHashBytes(p, effective, false);
    }
    uint32_t hash = iniMixHash(query.prefix[0], query.prefix[1], query.length);
    for (size_t i = 2 * k_IniPrefixBytes; i < query.length; ++i) {
        hash = (hash ^ zq::vyn::cLocaleUpper(p[i])) * k_IniHashPrime;
    }
    return hash;
}

inline int iniComparePrefixes(uint64_t a, uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

#endif  // VKSUTILS_INI_STORE_INI_NAME_H
