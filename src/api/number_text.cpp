// Numbers as text, with the answers of the board's 32-bit C library on every
// host.  Parsing never fails: text without a number reads as 0, and numbers
// beyond the range read as the limit the C library gives.  A null text reads
// as the empty text.

#include <stdlib.h>

#include <charconv>
#include <memory>

#include "api/wide_result.h"
#include "foundation/c_numbers.h"
#include "frame/entry_frame.h"
#include "vksutils/vksutils.h"

namespace {

// "%.15g" of the C locale: 15 significant digits, the exponent form when the
// exponent is below -4 or at least 15.  to_chars with a precision is defined
// as exactly that printf conversion, without printf's cost or its locale.
constexpr int k_F64Precision = 15;

// Long enough for every 32-bit integer and every double at 15 digits
// ("-2.22507385850720e-308" is the longest shape).
constexpr size_t k_NumberBufferSize = 32;

// The parsers read the text as its default narrowing would give it: units
// above 0xFF become "?", and no unit above 0x7F can be part of a number, so
// the narrow copy ends at the first such unit.  Short texts stay on the stack;
// longer ones get a copy sized to them.
double parseF64(const WCHAR* text) {
    size_t length = 0;
    while (text[length] != 0 && text[length] <= 0x7F) ++length;
    char local[64];
    std::unique_ptr<char[]> heap;
    char* narrow = local;
    if (length >= sizeof(local)) {
        heap.reset(new char[length + 1]);
        narrow = heap.get();
    }
    for (size_t i = 0; i < length; ++i) narrow[i] = static_cast<char>(text[i]);
    narrow[length] = '\0';
    return strtod(narrow, nullptr);
}

template <typename Integer>
WCHAR* integerText(Integer value) {
    char buffer[k_NumberBufferSize];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (written.ec != std::errc()) return nullptr;
    return zq::vyn::newWideText(buffer, static_cast<size_t>(written.ptr - buffer));
}

}  // namespace

extern "C" int32_t vksI32FromString(const WCHAR* text) {
    return vksGuardedValue<int32_t>(0, [&]() -> int32_t {
        return text == nullptr ? 0 : zq::vyn::strtol32(text);
    });
}

extern "C" uint32_t vksU32FromString(const WCHAR* text) {
    return vksGuardedValue<uint32_t>(0, [&]() -> uint32_t {
        return text == nullptr ? 0 : zq::vyn::strtoul32(text);
    });
}

extern "C" double vksF64FromString(const WCHAR* text) {
    return vksGuardedValue<double>(0.0, [&]() -> double {
        return text == nullptr ? 0.0 : parseF64(text);
    });
}

extern "C" WCHAR* vksI32ToString(int32_t value) {
    return vksGuardedValue<WCHAR*>(nullptr, [&] { return integerText(value); });
}

extern "C" WCHAR* vksU32ToString(uint32_t value) {
    return vksGuardedValue<WCHAR*>(nullptr, [&] { return integerText(value); });
}

extern "C" WCHAR* vksF64ToString(double value) {
    return vksGuardedValue<WCHAR*>(nullptr, [&]() -> WCHAR* {
        char buffer[k_NumberBufferSize];
        const std::to_chars_result written = std::to_chars(
            buffer, buffer + sizeof(buffer), value, std::chars_format::general, k_F64Precision);
        if (written.ec != std::errc()) return nullptr;
        return zq::vyn::newWideText(buffer, static_cast<size_t>(written.ptr - buffer));
    });
}
