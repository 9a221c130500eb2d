/*
 * Holds the one instantiation of each string width, the out-of-line raisers of the strings' range
 * and size exceptions, and one loop behind the comparisons of zero-terminated texts.
 */
#include "foundation/string_base.h"

#include "foundation/exception.h"

namespace zq {
namespace vyn {

// The header declares both as extern templates, so members that are not inlined link against
// these.
template class StringBase<WCHAR, char, WCHAR>;
template class StringBase<char, WCHAR, WCHAR>;

void string_detail::raiseOffsetOutOfRange(const char* file, int32_t line) {
    throw exception::OutOfRange2(file, line, exception::k_StringOffsetOutOfRange);
}

void string_detail::raiseTooLarge(const char* file, int32_t line) {
    throw exception::BoundExceeded2(file, line, exception::k_ResultingStringTooLarge);
}

namespace {

template <typename C, bool Fold>
int32_t compareTerminated(const C* a, const C* b) {
    static const C k_Empty[1] = {0};
    if (a == nullptr) a = k_Empty;
    if (b == nullptr) b = k_Empty;
    for (;; ++a, ++b) {
        uint32_t x = string_detail::unitValue(*a);
        uint32_t y = string_detail::unitValue(*b);
        if (x != y) {
            if (Fold) {
                x = cLocaleUpper(x);
                y = cLocaleUpper(y);
            }
            // A shorter text differs at its terminator: folded "ab" against "abc" gives 0 - 67 =
            // -67, so the prefix sorts first.
            if (x != y) return static_cast<int32_t>(x) - static_cast<int32_t>(y);
        }
        // The units match here, at least once folded, so a zero in x means both texts have ended.
        if (x == 0) return 0;
    }
}

}  // namespace

int32_t compareTextNoCase(const WCHAR* a, const WCHAR* b) {
    return compareTerminated<WCHAR, true>(a, b);
}

int32_t compareTextNoCase(const char* a, const char* b) {
    return compareTerminated<char, true>(a, b);
}

int32_t compareText(const WCHAR* a, const WCHAR* b) {
    return compareTerminated<WCHAR, false>(a, b);
}

}  // namespace vyn
}  // namespace zq
