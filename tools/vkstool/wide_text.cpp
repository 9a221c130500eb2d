/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. Going in, each sequence is
 * decoded and checked as a whole before anything is appended, and a failed check falls back to a
 * single byte. Going out, surrogate pairs are joined first and the resulting point is then
 * encoded. The functions share no state, and only takeText takes over the memory it is given.
 */
#include "wide_text.h"

namespace vkstool {

namespace {

// The length of the UTF-8 sequence that begins with `lead`, or 0 when it
// cannot begin one.
size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    // Leads above 0xF4 would encode points past U+10FFFF.
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Does not check for surrogates; narrow replaces lone ones before calling.
void appendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (point >> 6)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

}  // namespace

std::u16string widen(const std::string& text) {
    std::u16string out;
    // Enough for any input, as no byte yields more than one unit: four bytes become two units at
    // most.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = sequenceLength(lead);
        bool wellFormed = length != 0 && length <= text.size() - i;
        // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For
        // E2 82 AC the point grows from 0x2 to 0x82 to 0x20AC.
        char32_t point = length == 1 ? lead : (lead & (0x7F >> length));
        for (size_t k = 1; wellFormed && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) wellFormed = false;
            point = (point << 6) | (next & 0x3F);
        }
        if (wellFormed && length > 1) {
            // Indexed by length, this is the least point that needs that many bytes; E0 80 80
            // decodes to 0 and is refused as overlong.
            const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
            if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000))
                wellFormed = false;
        }
        if (!wellFormed) {
            out.push_back(static_cast<char16_t>(lead));
            // Only the lead is consumed, so the bytes after it get their own chance to begin a
            // sequence.
            ++i;
            continue;
        }
        if (point >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            point -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(point));
        }
        i += length;
    }
    return out;
}

std::string narrow(const WCHAR* text) {
    std::string out;
    if (text == nullptr) return out;
    for (const WCHAR* p = text; *p != 0; ++p) {
        char32_t point = *p;
        // Reading p[1] stays within the text because *p is not the terminator; a terminator there
        // fails the range test.
        if (point >= 0xD800 && point < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            point = 0x10000 + ((point - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (point >= 0xD800 && point < 0xE000) {
            point = 0xFFFD;
        }
        appendUtf8(out, point);
    }
    return out;
}

std::string takeText(WCHAR* text) {
    // Ownership is taken before converting, so the block is released even if building the string
    // throws.
    ModuleText owned(text);
    return narrow(owned.get());
}

}  // namespace vkstool
