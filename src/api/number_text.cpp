// Numbers as text, with the answers of the board's 32-bit C library on every
// host.  Parsing never fails: text without a number reads as 0, and numbers
// beyond the range read as the limit the C library gives.  A null text reads
// as the empty text.

#include <stdlib.h>

#include <memory>

#include "api/number_format.h"
#include "frame/wide_result.h"
#include "foundation/c_numbers.h"
#include "frame/entry_frame.h"
#include "vksutils/vksutils.h"

namespace {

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

// The number's text as a new wide text of the module heap.
template <typename Number>
WCHAR* numberText(Number value) {
    char buffer[zq::vyn::k_NumberTextCapacity];
    const size_t length = zq::vyn::formatNumber(buffer, value);
    return zq::vyn::newWideText(buffer, length);
}

}  // namespace

extern "C" int32_t vksI32FromString(const WCHAR* text) {
    return vksGuardedValue<int32_t>(
        0, [&]() -> int32_t { return text == nullptr ? 0 : zq::vyn::strtol32(text); });
}

extern "C" uint32_t vksU32FromString(const WCHAR* text) {
    return vksGuardedValue<uint32_t>(
        0, [&]() -> uint32_t { return text == nullptr ? 0 : zq::vyn::strtoul32(text); });
}

extern "C" double vksF64FromString(const WCHAR* text) {
    return vksGuardedValue<double>(
        0.0, [&]() -> double { return text == nullptr ? 0.0 : parseF64(text); });
}

extern "C" WCHAR* vksI32ToString(int32_t value) {
    return vksGuardedValue<WCHAR*>(nullptr, [&] { return numberText(value); });
}

extern "C" WCHAR* vksU32ToString(uint32_t value) {
    return vksGuardedValue<WCHAR*>(nullptr, [&] { return numberText(value); });
}

extern "C" WCHAR* vksF64ToString(double value) {
    return vksGuardedValue<WCHAR*>(nullptr, [&] { return numberText(value); });
}
