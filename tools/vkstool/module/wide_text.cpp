/*
 * Converts between bytes and 16-bit units one for one, without decoding any character set.
 */
#include "wide_text.h"

namespace vkstool {

std::u16string widen(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    // The step through unsigned char matters where char is signed: byte 0xE9 would become 0xFFE9,
    // which narrow answers as "?".
    for (const char byte : text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
    return out;
}

std::string narrow(const WCHAR* text) {
    std::string out;
    if (text == nullptr) return out;
    for (const WCHAR* unit = text; *unit != 0; ++unit)
        out.push_back(*unit > 0xFF ? '?' : static_cast<char>(*unit));
    return out;
}

std::string takeText(WCHAR* text) {
    ModuleText owned(text);
    return narrow(owned.get());
}

}  // namespace vkstool
