// The line grammar.  Only ";" starts a comment, and only as the first
// character that is not white space; text after a value is part of it.

#include "ini/document/ini_parse_line.h"

#include <string.h>

#include "ini/store/ini_compare.h"

namespace {

inline bool isSpace(char c) { return iniIsSpace(static_cast<unsigned char>(c)); }

}  // namespace

// The spans point into line, and nothing is written to it here; ending them with zero bytes is
// left to the caller. Only a section or an entry fills parsed, and a section leaves value,
// valueLength and quoted unset.
IniLineKind IniParseLine(char* line, size_t length, bool allowEmptyValues, IniParsedLine* parsed) {
    char* p = line;
    char* end = line + length;
    while (p < end && isSpace(*p)) ++p;
    if (p == end) return k_IniLineBlank;
    if (*p == ';') return k_IniLineComment;

    if (*p == '[') {
        ++p;
        // The first "]" ends the name and what follows it is ignored, so "[ a ] x" names the
        // section "a".
        char* close = static_cast<char*>(memchr(p, ']', static_cast<size_t>(end - p)));
        if (close == nullptr) return k_IniLineMalformed;
        while (p < close && isSpace(*p)) ++p;
        char* nameEnd = close;
        while (nameEnd > p && isSpace(nameEnd[-1])) --nameEnd;
        if (nameEnd == p) return k_IniLineMalformed;
        parsed->name = p;
        parsed->nameLength = static_cast<size_t>(nameEnd - p);
        return k_IniLineSection;
    }

    // The first "=" splits the line, so "a = b=c" has the key "a" and the value "b=c".
    char* equals = static_cast<char*>(memchr(p, '=', static_cast<size_t>(end - p)));
    if (equals == nullptr) return k_IniLineMalformed;
    char* keyEnd = equals;
    while (keyEnd > p && isSpace(keyEnd[-1])) --keyEnd;
    if (keyEnd == p) return k_IniLineMalformed;

    char* value = equals + 1;
    while (value < end && isSpace(*value)) ++value;
    char* valueEnd = end;
    while (valueEnd > value && isSpace(valueEnd[-1])) --valueEnd;
    // Tested while the quotes are still there, so a value of "" in quotes is accepted even without
    // allowEmptyValues.
    if (valueEnd == value && !allowEmptyValues) return k_IniLineMalformed;

    parsed->name = p;
    parsed->nameLength = static_cast<size_t>(keyEnd - p);
    parsed->quoted = false;
    // Two characters at least, or a lone quote would count as both ends.
    if (valueEnd - value >= 2 && value[0] == '"' && valueEnd[-1] == '"') {
        ++value;
        --valueEnd;
        parsed->quoted = true;
    }
    parsed->value = value;
    parsed->valueLength = static_cast<size_t>(valueEnd - value);
    return k_IniLineEntry;
}
