// The words of the manager's dialect, as its reader takes them, for the
// reader itself and for whoever writes a caller's text into a file of the
// dialect and must know whether it comes back.
#ifndef VKSUTILS_INI_MGR_DIALECT_INI_MGR_WORDS_H
#define VKSUTILS_INI_MGR_DIALECT_INI_MGR_WORDS_H

#include <stddef.h>
#include <string.h>

// The longest word the reader takes.
constexpr size_t k_IniMgrMaxWord = 255;

// White space of the C locale, as "%s" skips it.
inline bool iniMgrIsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// "xLine0001": the marker begins this many characters before a piece key's
// end, and the run's name is the key without them.
constexpr size_t k_IniMgrPieceSuffix = 8;

// Whether a key is a piece of a numbered continuation run ("xLine0001"):
// longer than 8 characters, with "Line" beginning 8 characters before its
// end.  Whatever follows "Line" counts: "AssemblyLine_HMI" is a piece too.
inline bool iniMgrIsPieceKey(const char* key, size_t length) {
    return length > k_IniMgrPieceSuffix &&
           memcmp(key + length - k_IniMgrPieceSuffix, "Line", 4) == 0;
}

// Whether a text written as a key is read back as that same key: one word
// of at most 255 characters that is neither a section header ("[...]") nor
// a piece of a continuation run.
inline bool iniMgrReadsBackAsKey(const char* key) {
    const size_t length = strlen(key);
    if (length == 0 || length > k_IniMgrMaxWord) return false;
    for (size_t i = 0; i < length; ++i) {
        if (iniMgrIsWhite(key[i])) return false;
    }
    if (length >= 2 && key[0] == '[' && key[length - 1] == ']') return false;
    return !iniMgrIsPieceKey(key, length);
}

#endif  // VKSUTILS_INI_MGR_DIALECT_INI_MGR_WORDS_H
