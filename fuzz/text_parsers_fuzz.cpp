// Arbitrary text through the public parsers of GUIDs, numbers, booleans,
// client kinds, storage kinds and attribute types.  Nothing may crash or read
// past its text; a GUID's text must parse back to the GUID and a number's
// text back to the number; the numbers must be what the board's 32-bit C
// library reads; the name parsers must ignore the case of ASCII letters and
// nothing else.
//
// Input: a first byte that chooses the width, then the text: one unit per
// byte when the byte is even (so ASCII text is easy to find), one unit per
// pair of bytes, low byte first, when it is odd.

#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <string>

#include "vksutils/vksutils.h"

namespace {

typedef std::u16string Text;

Text textOf(const uint8_t* data, size_t size) {
    Text text;
    if (size == 0) return text;
    const bool pairs = (data[0] & 1) != 0;
    for (size_t i = 1; i < size; i += pairs ? 2 : 1) {
        char16_t unit = data[i];
        if (pairs) unit = static_cast<char16_t>(unit | (i + 1 < size ? data[i + 1] << 8 : 0));
        text.push_back(unit);
    }
    return text;
}

Text taken(WCHAR* text) {
    if (text == nullptr) abort();  // only an exhausted heap may give none
    Text copy(text);
    vksFree(text);
    return copy;
}

char16_t foldAscii(char16_t unit, bool upper) {
    if (upper && unit >= u'a' && unit <= u'z') return static_cast<char16_t>(unit - 0x20);
    if (!upper && unit >= u'A' && unit <= u'Z') return static_cast<char16_t>(unit + 0x20);
    return unit;
}

Text folded(const Text& text, bool upper) {
    Text out(text);
    for (char16_t& unit : out) unit = foldAscii(unit, upper);
    return out;
}

// The narrow text the number parsers read: every unit above 0xFF is "?".
std::string narrowed(const Text& text) {
    std::string out;
    for (char16_t unit : text) out.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
    return out;
}

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// What strtol and strtoul of a 32-bit C library give, from the host's 64-bit
// strtoull: the magnitude saturates, a minus sign negates.
struct Reference {
    int32_t i32;
    uint32_t u32;
};

Reference referenceNumbers(const std::string& text) {
    const char* p = text.c_str();
    while (isCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return {0, 0};
    errno = 0;
    const unsigned long long magnitude = strtoull(p, nullptr, 10);
    const bool huge = errno == ERANGE || magnitude > 0xFFFFFFFFull;
    Reference r;
    if (huge || magnitude > (negative ? 0x80000000ull : 0x7FFFFFFFull)) {
        r.i32 = negative ? INT32_MIN : INT32_MAX;
    } else {
        r.i32 = negative ? static_cast<int32_t>(-static_cast<long long>(magnitude))
                         : static_cast<int32_t>(magnitude);
    }
    if (huge) {
        r.u32 = UINT32_MAX;
    } else {
        const uint32_t value = static_cast<uint32_t>(magnitude);
        r.u32 = negative ? 0u - value : value;
    }
    return r;
}

bool sameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return memcmp(&a, &b, sizeof a) == 0;
}

bool isZero(const GUID& g) {
    static const GUID zero = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    return memcmp(&g, &zero, sizeof g) == 0;
}

bool sameGuid(const GUID& a, const GUID& b) { return vksDceGuidCompare(a, b) == 0; }

void checkGuids(const Text& text, const uint8_t* data, size_t size) {
    const GUID parsed = vksGuidFromString(text.c_str());
    if (!isZero(parsed)) {
        // Only the exact form is accepted, so the text was the GUID's own
        // text in some mix of capitals, with the braces perhaps left off.
        const Text braced = text.find(u'{') == Text::npos ? u"{" + text + u"}" : text;
        if (taken(vksGuidToString(parsed)) != folded(braced, true)) abort();
    }
    // Any GUID's text reads back as the GUID, with or without its braces.
    GUID any = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    memcpy(&any, data, size < sizeof any ? size : sizeof any);
    const Text form = taken(vksGuidToString(any));
    if (!sameGuid(vksGuidFromString(form.c_str()), any)) abort();
    if (!sameGuid(vksGuidFromString(folded(form, false).c_str()), any)) abort();
    const Text bare = form.substr(1, form.size() - 2);
    if (!sameGuid(vksGuidFromString(bare.c_str()), any)) abort();
    WCHAR* structText = vksGuidToStructString(any);
    if (structText == nullptr) abort();
    vksFree(structText);
}

void checkNumbers(const Text& text) {
    const std::string narrow = narrowed(text);
    const Reference expected = referenceNumbers(narrow);

    const int32_t i32 = vksI32FromString(text.c_str());
    if (i32 != expected.i32) abort();
    if (vksI32FromString(taken(vksI32ToString(i32)).c_str()) != i32) abort();

    const uint32_t u32 = vksU32FromString(text.c_str());
    if (u32 != expected.u32) abort();
    if (vksU32FromString(taken(vksU32ToString(u32)).c_str()) != u32) abort();

    const double f64 = vksF64FromString(text.c_str());
    if (!sameDouble(f64, strtod(narrow.c_str(), nullptr))) abort();
    // Fifteen significant digits survive a trip through a double, so the
    // text is stable from its first formatting on.
    const Text once = taken(vksF64ToString(f64));
    if (taken(vksF64ToString(vksF64FromString(once.c_str()))) != once) abort();
}

void checkNames(const Text& text) {
    const Text upper = folded(text, true);
    const Text lower = folded(text, false);
    const WCHAR* forms[] = {text.c_str(), upper.c_str(), lower.c_str()};

    const int32_t client = vksClientFromString(forms[0]);
    const int32_t storage = vksAttributeStorageFromString(forms[0]);
    const int32_t boolean = vksBoolFromString(forms[0]);
    const vksAttributeType type = vksAttributeTypeFromString(forms[0]);
    if (client < 0 || client > 2 || storage < 0 || storage > 1 || boolean < 0 || boolean > 1) {
        abort();
    }
    for (const WCHAR* form : forms) {
        if (vksClientFromString(form) != client) abort();
        if (vksAttributeStorageFromString(form) != storage) abort();
        if (vksBoolFromString(form) != boolean) abort();
        if (vksAttributeTypeFromString(form) != type) abort();
    }
    // A name that is recognised is one of the names the module writes, or
    // another spelling of it: nothing long.
    const bool named = client != 0 || storage != 0 || boolean != 0 || type != 0;
    if (named && text.size() > 64) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    // The parsers take terminated text: they see nothing after a zero unit.
    Text text = textOf(data, size);
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    checkGuids(text, data, size);
    checkNumbers(text);
    checkNames(text);
    return 0;
}
