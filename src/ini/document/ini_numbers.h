// The text forms of typed values: parsing decimal 32-bit numbers, reals and
// booleans as the getters read them.
#ifndef VKSUTILS_INI_DOCUMENT_INI_NUMBERS_H
#define VKSUTILS_INI_DOCUMENT_INI_NUMBERS_H

#include <stdint.h>

// Optional white space, one optional sign, decimal digits, optional white
// space; the magnitude must fit 32 bits unsigned.  False for anything else.
bool iniParseDecimal(const char* text, bool* negative, uint32_t* magnitude);

// 0 or IniErrNotInt32 / IniErrNotUInt32 / IniErrNotReal / IniErrNotBool.
int32_t iniParseInt32(const char* text, int32_t* value);
int32_t iniParseUInt32(const char* text, uint32_t* value);
int32_t iniParseReal(const char* text, double* value);
int32_t iniParseBool(const char* text, int32_t* value);

#endif  // VKSUTILS_INI_DOCUMENT_INI_NUMBERS_H
