#include "printable_text.h"

#include <fmt/format.h>

namespace vkstool {

namespace {

// The length of the well-formed UTF-8 sequence at `at` and its code point;
// a length of 0 when none begins there.
size_t decode(const std::string& text, size_t at, char32_t& point) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    if (lead < 0x80) length = 1;
    else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    if (length == 0 || length > text.size() - at) return 0;
    point = length == 1 ? lead : (lead & (0x7F >> length));
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        point = (point << 6) | (next & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000))
        return 0;
    return length;
}

bool isControl(char32_t point) {
    if (point == '\n' || point == '\t') return false;
    return point < 0x20 || (point >= 0x7F && point < 0xA0);
}

std::string escaped(const std::string& text, bool escapeControls) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        char32_t point = 0;
        const size_t length = decode(text, at, point);
        if (length == 0 || (escapeControls && isControl(point))) {
            const size_t count = length == 0 ? 1 : length;
            for (size_t k = 0; k < count; ++k)
                out += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[at + k]));
            at += count;
            continue;
        }
        out.append(text, at, length);
        at += length;
    }
    return out;
}

bool isCombining(char32_t point) {
    return (point >= 0x0300 && point <= 0x036F) || (point >= 0x1AB0 && point <= 0x1AFF) ||
           (point >= 0x1DC0 && point <= 0x1DFF) || (point >= 0x20D0 && point <= 0x20FF) ||
           (point >= 0xFE20 && point <= 0xFE2F) || point == 0x200B || point == 0x200D;
}

bool isWide(char32_t point) {
    return (point >= 0x1100 && point <= 0x115F) || (point >= 0x2E80 && point <= 0xA4CF) ||
           (point >= 0xAC00 && point <= 0xD7A3) || (point >= 0xF900 && point <= 0xFAFF) ||
           (point >= 0xFE30 && point <= 0xFE4F) || (point >= 0xFF00 && point <= 0xFF60) ||
           (point >= 0xFFE0 && point <= 0xFFE6) || (point >= 0x1F300 && point <= 0x1F64F) ||
           (point >= 0x20000 && point <= 0x3FFFD);
}

}  // namespace

std::string printable(const std::string& text) { return escaped(text, true); }

std::string validUtf8(const std::string& text) { return escaped(text, false); }

size_t displayWidth(const std::string& printableText) {
    size_t width = 0;
    size_t at = 0;
    while (at < printableText.size()) {
        char32_t point = 0;
        const size_t length = decode(printableText, at, point);
        if (length == 0) {
            // Not printable text after all: a byte is a column.
            ++width;
            ++at;
            continue;
        }
        if (!isCombining(point)) width += isWide(point) ? 2 : 1;
        at += length;
    }
    return width;
}

}  // namespace vkstool
