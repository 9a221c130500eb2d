// UTF-8 and the wide text of 16-bit units.
//
// Decoding accepts one-, two- and three-byte sequences only: code points
// above U+FFFF cannot be decoded, overlong forms are refused, and encoded
// surrogates (ED A0..BF xx) are taken as the surrogate unit itself.  Every
// invalid sequence, a sequence cut off by the end of the input included,
// raises InvalidSequence; nothing past the given count is ever read.
//
// Encoding takes every unit on its own, never joining a surrogate pair, so a
// pair becomes two three-byte sequences and every wide text survives a round
// trip unchanged.  Encoding never fails.
//
// The functions that answer text allocate it with array new and terminate
// it; the caller releases it with array delete.  A null input is the empty
// text.
#ifndef VKSUTILS_FOUNDATION_UTF8_H
#define VKSUTILS_FOUNDATION_UTF8_H

#include <stdint.h>

#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {

// Number of units the bytes decode to.
uint32_t Utf8ToWideLength(const char* bytes, uint32_t count);
uint32_t Utf8ToWideLength(const uint8_t* bytes, uint32_t count);

// The decoded text.  The input is checked whole before anything is
// allocated.
WCHAR* Utf8ToWide(const char* bytes, uint32_t count);
WCHAR* Utf8ToWide(const uint8_t* bytes, uint32_t count);

// Number of bytes the units encode to, without a terminator.  A text whose
// encoding would not fit a 32-bit count raises BoundExceeded2.
uint32_t WideToUtf8Length(const WCHAR* text);
uint32_t WideToUtf8Length(const WCHAR* first, const WCHAR* last);

// The encoded text.
char* WideToUtf8(const WCHAR* text);
char* WideToUtf8(const WCHAR* first, const WCHAR* last);

namespace utf8 {

// Writes the units of bytes that Utf8ToWideLength has accepted to out (room
// for as many units as it answered) and returns the end of what it wrote.
// It does not check the bytes again.
WCHAR* decodeChecked(const uint8_t* bytes, uint32_t count, WCHAR* out);

// Writes the encoding of [first, last) to out (room for WideToUtf8Length
// bytes) and returns the end of what it wrote.
uint8_t* encode(const WCHAR* first, const WCHAR* last, uint8_t* out);

}  // namespace utf8

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_UTF8_H
