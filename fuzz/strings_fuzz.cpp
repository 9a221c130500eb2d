// Arbitrary bytes through the UTF-8 decoder, the string wire forms and the
// case-insensitive comparison.  Valid UTF-8 must come back byte for byte from
// an encode of its decoding; the word-at-a-time comparisons must agree with
// a character loop; nothing may crash, leak or read past its input.

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

#include "foundation/exception.h"
#include "foundation/string_base.h"
#include "foundation/utf8.h"

namespace {

using namespace zq::vyn;

// Reference result for the comparisons under test: the difference of the first two units that
// differ, or else of the lengths. "ab" against "aC" gives 98 - 67 = 31, and with fold 66 - 67 =
// -1.
template <typename C>
int32_t characterLoop(const C* a, uint32_t na, const C* b, uint32_t nb, bool fold) {
    for (uint32_t i = 0; i < na && i < nb; ++i) {
        uint32_t x = string_detail::unitValue(a[i]);
        uint32_t y = string_detail::unitValue(b[i]);
        // Folding goes up to capitals, which decides the order against units between 'Z' and 'a':
        // a folded 'a' (0x41) sorts before '_' (0x5F).
        if (fold && x >= 'a' && x <= 'z') x -= 0x20;
        if (fold && y >= 'a' && y <= 'z') y -= 0x20;
        if (x != y) return static_cast<int32_t>(x) - static_cast<int32_t>(y);
    }
    return static_cast<int32_t>(na) - static_cast<int32_t>(nb);
}

template <typename S>
void checkComparisons(const uint8_t* data, size_t size) {
    typedef typename S::value_type C;
    const uint32_t units = static_cast<uint32_t>(size / sizeof(C));
    // The copy gives wide units proper alignment, which the raw input bytes need not have.
    std::unique_ptr<C[]> copy(new C[units + 1]);
    if (units) memcpy(copy.get(), data, units * sizeof(C));
    const uint32_t half = units / 2;
    const S a(copy.get(), half);
    // With an odd count the second string gets the extra unit: 5 units split into 2 and 3.
    const S b(copy.get() + half, units - half);
    // The exact value must match, not just its sign.
    if (a.compare(b) != characterLoop(a.data(), a.size(), b.data(), b.size(), false)) abort();
    if (a.compareNoCase(b) != characterLoop(a.data(), a.size(), b.data(), b.size(), true)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    const uint32_t count = static_cast<uint32_t>(size);

    try {
        const uint32_t units = Utf8ToWideLength(data, count);
        std::unique_ptr<WCHAR[]> wide(Utf8ToWide(data, count));
        // Equal lengths are established first, so the memcmp below stays inside the encoded text.
        if (WideToUtf8Length(wide.get(), wide.get() + units) != count) abort();
        std::unique_ptr<char[]> back(WideToUtf8(wide.get(), wide.get() + units));
        // Input that is not valid UTF-8 ends in InvalidSequence, an accepted outcome; another
        // exception type would escape and stop the run.
        if (count && memcmp(back.get(), data, count) != 0) abort();
    } catch (const exception::InvalidSequence&) {
    }

    try {
        // Starting from a non-empty string makes deserialize deal with existing content.
        WideString s(u"before");
        const uint8_t* cursor = data;
        s.deserialize(cursor, data + size);
        uint8_t out[0x10010];
        uint8_t* writer = out;
        s.serialize(writer, out + sizeof out);
    } catch (const exception::Exception&) {
    }
    try {
        NarrowString s("before");
        const uint8_t* cursor = data;
        s.deserialize(cursor, data + size);
    } catch (const exception::Exception&) {
    }

    checkComparisons<NarrowString>(data, size);
    checkComparisons<WideString>(data, size);
    return 0;
}
