// In-place upper-casing of narrow and wide text.

#include "foundation/c_locale_upper.h"
#include "vksutils/vksutils.h"

using zq::vyn::cLocaleUpper;

extern "C" HRESULT vksStrupr(char* text) {
    if (text == nullptr || text[0] == '\0') return S_FALSE;
    for (char* p = text; *p; ++p) *p = cLocaleUpper(*p);
    return S_OK;
}

// The wide text goes through the default narrowing (one byte per unit, "?"
// for every unit above 0xFF), is upper-cased as narrow text and widened back,
// in place: so the length never changes and every unit above 0xFF comes back
// as "?".  Doing it unit by unit gives the same text without two buffers.
extern "C" HRESULT vksWcsupr(WCHAR* text) {
    if (text == nullptr || text[0] == 0) return S_FALSE;
    for (WCHAR* p = text; *p; ++p) {
        const unsigned char narrow = *p <= 0xFF ? static_cast<unsigned char>(*p) : '?';
        *p = cLocaleUpper(narrow);
    }
    return S_OK;
}
