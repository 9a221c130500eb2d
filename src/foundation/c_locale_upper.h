// The upper case of the "C" locale's toupper, the one rule of every
// comparison, hash and conversion here that ignores case: only a to z
// change, to A to Z; every other code unit, bytes from 0x80 up and wide
// units included, stays as it is.  For narrow and wide units alike.
#ifndef VKSUTILS_FOUNDATION_C_LOCALE_UPPER_H
#define VKSUTILS_FOUNDATION_C_LOCALE_UPPER_H

namespace zq {
namespace vyn {

template <typename Unit>
constexpr Unit cLocaleUpper(Unit unit) {
    return (unit >= Unit('a') && unit <= Unit('z')) ? static_cast<Unit>(unit - ('a' - 'A')) : unit;
}

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_C_LOCALE_UPPER_H
