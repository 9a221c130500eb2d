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
#ifndef VKSUTILS_INI_INI_NAME_H
#define VKSUTILS_INI_INI_NAME_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "ini/ini_compare.h"

constexpr size_t k_IniPrefixBytes = 8;

// The upper-case prefix of length bytes of text, from byte offset on: eight
// bytes, zero-padded.
inline uint64_t iniPrefix(const char* text, size_t length, size_t offset) {
    uint64_t prefix = 0;
    for (size_t i = 0; i < k_IniPrefixBytes; ++i) {
        const size_t at = offset + i;
        const unsigned char c = at < length ? static_cast<unsigned char>(text[at]) : 0;
        prefix = (prefix << 8) | k_IniUpperCase.table[c];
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
        const unsigned ua = k_IniUpperCase.table[*a];
        const unsigned ub = k_IniUpperCase.table[*b];
        if (ua != ub) return ua < ub ? -1 : 1;
        if (ua == 0) return 0;
    }
}

// The hash of names (FNV-1a), as the hash indexes of lists use it: in the
// case-insensitive mode over the upper-case bytes without white space at
// either end, else over every byte.
constexpr uint32_t k_IniHashStart = 2166136261u;
constexpr uint32_t k_IniHashPrime = 16777619u;

// A name being looked up, prepared in one pass for all probes of a search.
struct IniQuery {
    const char* text;     // as given: exact comparisons use it whole
    const char* trimmed;  // leading white space skipped
    size_t length;        // of trimmed
    uint64_t prefix[2];   // of trimmed, bytes 0-7 and 8-15
    bool plain;           // no trailing white space
    uint32_t hash;        // the case-insensitive hash
};

inline IniQuery iniMakeQuery(const char* text) {
    IniQuery query;
    query.text = text;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (iniIsSpace(*p)) ++p;
    query.trimmed = reinterpret_cast<const char*>(p);
    uint64_t prefix[2] = {0, 0};
    uint32_t hash = k_IniHashStart;
    uint32_t hashToLastWord = hash;
    size_t length = 0;
    bool lastIsSpace = false;
    for (; p[length]; ++length) {
        const unsigned char c = p[length];
        const unsigned upper = k_IniUpperCase.table[c];
        if (length < 2 * k_IniPrefixBytes) {
            prefix[length / k_IniPrefixBytes] |= static_cast<uint64_t>(upper)
                                                 << (8 * (k_IniPrefixBytes - 1 - length % k_IniPrefixBytes));
        }
        hash = (hash ^ upper) * k_IniHashPrime;
        lastIsSpace = iniIsSpace(c);
        if (!lastIsSpace) hashToLastWord = hash;
    }
    query.length = length;
    query.prefix[0] = prefix[0];
    query.prefix[1] = prefix[1];
    query.plain = !lastIsSpace;
    query.hash = hashToLastWord;
    return query;
}

inline int iniComparePrefixes(uint64_t a, uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

#endif  // VKSUTILS_INI_INI_NAME_H
