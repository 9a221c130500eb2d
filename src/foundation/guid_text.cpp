#include "foundation/guid_text.h"

#include "foundation/hex_digit.h"

namespace zq {
namespace vyn {

namespace {

const char k_UpperHexDigits[] = "0123456789ABCDEF";

// Positions of the dashes in the form without braces.
constexpr uint32_t k_Dash1 = 8, k_Dash2 = 13, k_Dash3 = 18, k_Dash4 = 23;

// Fills the field from its last digit backwards, taking the low four bits each time, so leading
// zeros are kept: 0x1F in 4 digits becomes "001F". Bits beyond the given digits are dropped.
template <typename Char>
inline void writeHex(Char* out, uint32_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = static_cast<Char>(k_UpperHexDigits[value & 0xF]);
        value >>= 4;
    }
}

template <typename Char>
void formatTemplate(const GUID& guid, Char* out) {
    out[0] = static_cast<Char>('{');
    // The dash positions count from the unit after the opening brace, so the parser can use the
    // same constants on text without braces.
    Char* body = out + 1;
    writeHex(body, guid.Data1, 8);
    body[k_Dash1] = static_cast<Char>('-');
    writeHex(body + k_Dash1 + 1, guid.Data2, 4);
    body[k_Dash2] = static_cast<Char>('-');
    writeHex(body + k_Dash2 + 1, guid.Data3, 4);
    body[k_Dash3] = static_cast<Char>('-');
    writeHex(body + k_Dash3 + 1, guid.Data4[0], 2);
    writeHex(body + k_Dash3 + 3, guid.Data4[1], 2);
    body[k_Dash4] = static_cast<Char>('-');
    // Two units per byte from body[24]: the last byte, i = 5, lands at 34 and 35, just before the
    // closing brace.
    for (int i = 0; i < 6; ++i) writeHex(body + k_Dash4 + 1 + 2 * i, guid.Data4[2 + i], 2);
    out[k_GuidTextLength - 1] = static_cast<Char>('}');
    out[k_GuidTextLength] = 0;
}

template <typename Char>
inline bool readHex(const Char* text, int digits, uint32_t& value) {
    uint32_t result = 0;
    for (int i = 0; i < digits; ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0) return false;
        result = (result << 4) | static_cast<uint32_t>(digit);
    }
    value = result;
    return true;
}

template <typename Char>
bool parseBareTemplate(const Char* text, uint32_t length, GUID& guid) {
    // The exact length makes every fixed index below lie inside the text, so it has to be tested
    // first.
    if (text == nullptr || length != k_BareGuidTextLength) return false;
    if (text[k_Dash1] != '-' || text[k_Dash2] != '-' || text[k_Dash3] != '-' ||
        text[k_Dash4] != '-') {
        return false;
    }
    // Fields are gathered here first, so a bad digit in the last byte still leaves guid as it was.
    // In a text with "8ADE" at units 9 to 12, data2 becomes 0x8ADE.
    uint32_t data1, data2, data3, bytes[8];
    if (!readHex(text, 8, data1) || !readHex(text + k_Dash1 + 1, 4, data2) ||
        !readHex(text + k_Dash2 + 1, 4, data3) || !readHex(text + k_Dash3 + 1, 2, bytes[0]) ||
        !readHex(text + k_Dash3 + 3, 2, bytes[1])) {
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        if (!readHex(text + k_Dash4 + 1 + 2 * i, 2, bytes[2 + i])) return false;
    }
    guid.Data1 = data1;
    // Four hexadecimal digits give at most 0xFFFF, so the narrowing loses nothing; two digits fit
    // a byte likewise.
    guid.Data2 = static_cast<uint16_t>(data2);
    guid.Data3 = static_cast<uint16_t>(data3);
    for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<uint8_t>(bytes[i]);
    return true;
}

template <typename Char>
bool parseTemplate(const Char* text, uint32_t length, GUID& guid) {
    if (text == nullptr || length != k_GuidTextLength) return false;
    if (text[0] != '{' || text[k_GuidTextLength - 1] != '}') return false;
    // Skipping the opening brace and passing 36 of the 38 units leaves out the closing one too.
    return parseBareTemplate(text + 1, k_BareGuidTextLength, guid);
}

}  // namespace

void formatGuidText(const GUID& guid, char16_t* out) { formatTemplate(guid, out); }
void formatGuidText(const GUID& guid, char* out) { formatTemplate(guid, out); }

bool parseGuidText(const char16_t* text, uint32_t length, GUID& guid) {
    return parseTemplate(text, length, guid);
}
bool parseGuidText(const char* text, uint32_t length, GUID& guid) {
    return parseTemplate(text, length, guid);
}

bool parseBareGuidText(const char16_t* text, uint32_t length, GUID& guid) {
    return parseBareTemplate(text, length, guid);
}
bool parseBareGuidText(const char* text, uint32_t length, GUID& guid) {
    return parseBareTemplate(text, length, guid);
}

}  // namespace vyn
}  // namespace zq
