// Text between the two widths.  Narrow text is taken as ISO 8859-1: widening
// turns every byte into the unit of the same value, narrowing keeps every
// unit up to 0xFF and turns every other unit (each half of a surrogate pair
// included) into "?".  Text whose units are all at most 0xFF therefore
// survives the round trip unchanged, and the length never changes.
//
// Two locale names are known, "" (the default) and "US-ASCII", and both give
// the same result; any other name (or none) raises InvalidLocale, also for
// empty input.  No conversion depends on the process's C locale.
//
// The functions that answer text allocate it with array new and terminate
// it; the caller releases it with array delete.  A null input is the empty
// text.
#ifndef VKSUTILS_FOUNDATION_OSDEP_TEXT_CONVERSION_H
#define VKSUTILS_FOUNDATION_OSDEP_TEXT_CONVERSION_H

#include <stdint.h>

#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {
namespace osdep {

extern const char k_DefaultLocale[];  // ""
extern const char k_UsAsciiLocale[];  // "US-ASCII"

// Raises InvalidLocale unless the name is one of the two known ones.
void checkLocale(const char* locale);

// The unit-by-unit rules, into a buffer of count units the caller provides.
// Plain loops that the compiler vectorises.
inline void widenUnits(const char* source, uint32_t count, WCHAR* target) {
    for (uint32_t i = 0; i < count; ++i) {
        target[i] = static_cast<unsigned char>(source[i]);
    }
}

inline void narrowUnits(const WCHAR* source, uint32_t count, char* target) {
    for (uint32_t i = 0; i < count; ++i) {
        const WCHAR unit = source[i];
        target[i] = static_cast<char>(unit <= 0xFF ? unit : u'?');
    }
}

// The bytes of [first, last).
WCHAR* AnsiToWide(const char* first, const char* last, const char* locale);
// The bytes up to the first zero byte or countLimit bytes, whichever comes
// first.
WCHAR* AnsiToWide(const char* text, uint32_t countLimit, const char* locale);
// As the range form, handing back the text and the position of its
// terminator.
void AnsiToWide(const char* first, const char* last, const char* locale, WCHAR*& text,
                WCHAR*& terminator);

// The units of [first, last).
char* WideToAnsi(const WCHAR* first, const WCHAR* last, const char* locale);
// The units of a terminated text.
char* WideToAnsi(const WCHAR* text, const char* locale);
// As the range form, handing back the text and the position of its
// terminator.
void WideToAnsi(const WCHAR* first, const WCHAR* last, const char* locale, char*& text,
                char*& terminator);

}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_TEXT_CONVERSION_H
