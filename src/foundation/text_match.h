// Texts compared without regard to the case of ASCII letters, as the text
// parsers, the default storage's file names and the string-resource
// reader's component files are: code units are compared after the C
// library's toupper in the "C" locale, so a to z match A to Z and every
// other unit must be equal.  Nothing is trimmed: " true" is not "true".
// Two terminated texts of one width compare so with compareTextNoCase
// (string_base.h).
#ifndef VKSUTILS_FOUNDATION_TEXT_MATCH_H
#define VKSUTILS_FOUNDATION_TEXT_MATCH_H

#include "foundation/c_locale_upper.h"
#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {

// True when text is name, ignoring the case of ASCII letters.  name is ASCII;
// a null text matches nothing, so it gets every parser's fall-back value.
inline bool textMatches(const WCHAR* text, const char* name) {
    if (text == nullptr) return false;
    for (;; ++text, ++name) {
        const char16_t expected = static_cast<unsigned char>(*name);
        if (cLocaleUpper(*text) != cLocaleUpper(expected)) return false;
        if (expected == 0) return true;
    }
}

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_TEXT_MATCH_H
