/*
 * Converts text between char and WCHAR into newly allocated, terminated arrays. Each conversion
 * passes the locale check, settles a unit count, allocates one unit more than that, runs the
 * header's unit loop and writes the terminator. The forms that hand back a terminator do this work
 * for the other range forms and for terminated WCHAR text, while the count-limited form does it
 * itself.
 */
#include "foundation/osdep/text_conversion.h"

#include <string.h>

#include "foundation/exception.h"

namespace zq {
namespace vyn {
namespace osdep {

const char k_DefaultLocale[] = "";
const char k_UsAsciiLocale[] = "US-ASCII";

namespace {

template <typename Char>
inline uint32_t rangeLength(const Char* first, const Char* last) {
    // A reversed range counts as empty, so the subtraction below never sees a negative distance.
    if (first == nullptr || last == nullptr || last <= first) return 0;
    return static_cast<uint32_t>(last - first);
}

}  // namespace

void checkLocale(const char* locale) {
    // The null test must come first, as the others read through the pointer; strcmp is
    // case-sensitive, so "us-ascii" raises.
    if (locale != nullptr &&
        (locale[0] == '\0' || strcmp(locale, k_UsAsciiLocale) == 0)) {
        return;
    }
    VYN_RAISE(exception::InvalidLocale);
}

void AnsiToWide(const char* first, const char* last, const char* locale, WCHAR*& text,
                WCHAR*& terminator) {
    // Checked before the allocation, so a refused locale leaks nothing and leaves both outputs
    // untouched.
    checkLocale(locale);
    const uint32_t count = rangeLength(first, last);
    WCHAR* result = new WCHAR[static_cast<size_t>(count) + 1];
    widenUnits(first, count, result);
    result[count] = 0;
    text = result;
    terminator = result + count;
}

WCHAR* AnsiToWide(const char* first, const char* last, const char* locale) {
    WCHAR* text;
    WCHAR* terminator;
    AnsiToWide(first, last, locale, text, terminator);
    return text;
}

WCHAR* AnsiToWide(const char* text, uint32_t countLimit, const char* locale) {
    checkLocale(locale);
    uint32_t count = 0;
    if (text != nullptr && countLimit != 0) {
        // The search stops at countLimit, so unterminated input works: "abc" gives 2 units with
        // limit 2, 3 with limit 8.
        const void* zero = memchr(text, 0, countLimit);
        count = zero ? static_cast<uint32_t>(static_cast<const char*>(zero) - text) : countLimit;
    }
    WCHAR* result = new WCHAR[static_cast<size_t>(count) + 1];
    widenUnits(text, count, result);
    result[count] = 0;
    return result;
}

void WideToAnsi(const WCHAR* first, const WCHAR* last, const char* locale, char*& text,
                char*& terminator) {
    checkLocale(locale);
    const uint32_t count = rangeLength(first, last);
    char* result = new char[static_cast<size_t>(count) + 1];
    narrowUnits(first, count, result);
    result[count] = '\0';
    text = result;
    terminator = result + count;
}

char* WideToAnsi(const WCHAR* first, const WCHAR* last, const char* locale) {
    char* text;
    char* terminator;
    WideToAnsi(first, last, locale, text, terminator);
    return text;
}

char* WideToAnsi(const WCHAR* text, const char* locale) {
    checkLocale(locale);
    // Two null ends measure as 0 units, giving an allocated text that holds just the terminator.
    if (text == nullptr) return WideToAnsi(nullptr, nullptr, locale);
    const WCHAR* end = text;
    while (*end) ++end;
    return WideToAnsi(text, end, locale);
}

}  // namespace osdep
}  // namespace vyn
}  // namespace zq
