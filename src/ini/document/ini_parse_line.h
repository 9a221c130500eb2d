// The line grammar: every line a reader delivers is a blank line, a comment
// (";" first), a section header ("[" first), an entry (key "=" value) or
// malformed.
#ifndef VKSUTILS_INI_DOCUMENT_INI_PARSE_LINE_H
#define VKSUTILS_INI_DOCUMENT_INI_PARSE_LINE_H

#include <stddef.h>

enum IniLineKind {
    k_IniLineBlank,
    k_IniLineComment,
    k_IniLineSection,
    k_IniLineEntry,
    k_IniLineMalformed,
};

// The parts of a line, as spans of the line itself: the section name or the
// key in name, the value (without enclosing double quotes when quoted) in
// value.
struct IniParsedLine {
    char* name;
    size_t nameLength;
    char* value;
    size_t valueLength;
    bool quoted;
};

// Classifies length bytes of line.  A value of nothing but white space is an
// empty value when allowEmptyValues, else the line is malformed.
IniLineKind IniParseLine(char* line, size_t length, bool allowEmptyValues, IniParsedLine* parsed);

#endif  // VKSUTILS_INI_DOCUMENT_INI_PARSE_LINE_H
