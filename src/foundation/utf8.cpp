/*
 * Converts between UTF-8 bytes and 16-bit units in two passes: one measures the exact size, the
 * next writes into storage of that size. When decoding, the measuring pass also does all the
 * validation, so the writing pass may run only on the same bytes and count that were accepted.
 * When encoding, both passes take their range from rangeLength, which keeps them in step on null
 * or reversed pointers. Both directions have a quicker path for ASCII runs, and no state is kept
 * between calls.
 */
#include "foundation/utf8.h"

#include <string.h>

#include "foundation/exception.h"

namespace zq {
namespace vyn {

namespace {

inline bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Runs of ASCII are taken eight bytes (or four units) at a time; the test
// looks at every byte (unit) of the word, so the host's byte order does not
// matter.
inline bool eightAsciiBytes(const uint8_t* p) {
    // Copied rather than read through a cast pointer, since p may have any alignment.
    uint64_t word;
    memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ull) == 0;
}

inline bool fourAsciiUnits(const WCHAR* p) {
    uint64_t word;
    memcpy(&word, p, sizeof word);
    // Each unit must have its upper nine bits clear, so 0x0141 fails although its low byte is
    // 0x41.
    return (word & 0xFF80FF80FF80FF80ull) == 0;
}

[[noreturn]] void raiseInvalidSequence(int32_t line) {
    throw exception::InvalidSequence(VYN_SOURCE_FILE, line);
}

// A range given as two pointers is empty unless both are set and in order.
inline uint32_t rangeLength(const WCHAR* first, const WCHAR* last) {
    if (first == nullptr || last == nullptr || last <= first) return 0;
    return static_cast<uint32_t>(last - first);
}

inline uint32_t terminatedLength(const WCHAR* text) {
    if (text == nullptr) return 0;
    const WCHAR* p = text;
    while (*p) ++p;
    return static_cast<uint32_t>(p - text);
}

}  // namespace

uint32_t Utf8ToWideLength(const uint8_t* bytes, uint32_t count) {
    if (bytes == nullptr) return 0;
    const uint8_t* p = bytes;
    const uint8_t* const end = bytes + count;
    uint32_t units = 0;
    while (p != end) {
        const uint8_t lead = *p;
        if (lead < 0x80) {
            // The length test comes first because the word test reads eight bytes. When either
            // fails, one byte is taken and the test is tried again from the next.
            if (end - p >= 8 && eightAsciiBytes(p)) {
                p += 8;
                units += 8;
            } else {
                ++p;
                ++units;
            }
            continue;
        }
        // Refuses 80 to BF, continuation bytes without a lead, and C0 and C1, which could only
        // spell values below 0x80.
        if (lead < 0xC2) raiseInvalidSequence(__LINE__);
        if (lead < 0xE0) {
            // The remaining length is tested first, so a sequence cut off by the end raises before
            // p[1] is read.
            if (end - p < 2 || !isContinuation(p[1])) raiseInvalidSequence(__LINE__);
            p += 2;
        } else if (lead < 0xF0) {
            // After E0 the second byte must be at least A0: E0 9F BF would give 0x7FF, which
            // already fits in two bytes.
            if (end - p < 3 || !isContinuation(p[1]) || !isContinuation(p[2]) ||
                (lead == 0xE0 && p[1] < 0xA0)) {
                raiseInvalidSequence(__LINE__);
            }
            p += 3;
        } else {
            raiseInvalidSequence(__LINE__);
        }
        ++units;
    }
    return units;
}

uint32_t Utf8ToWideLength(const char* bytes, uint32_t count) {
    return Utf8ToWideLength(reinterpret_cast<const uint8_t*>(bytes), count);
}

// Picks the sequence length from the lead alone and reads p[1] and p[2] without a bounds test,
// relying on the earlier validation. E2 82 AC gives 0x2000 | 0x80 | 0x2C, which is 0x20AC.
WCHAR* utf8::decodeChecked(const uint8_t* bytes, uint32_t count, WCHAR* out) {
    if (bytes == nullptr) return out;
    const uint8_t* p = bytes;
    const uint8_t* const end = bytes + count;
    while (p != end) {
        const uint32_t lead = *p;
        if (lead < 0x80) {
            if (end - p >= 8 && eightAsciiBytes(p)) {
                // Through a local copy: the compiler may not assume that
                // out and p do not overlap, and would reload p after every
                // store.
                uint8_t chunk[8];
                memcpy(chunk, p, sizeof chunk);
                for (int i = 0; i < 8; ++i) out[i] = chunk[i];
                p += 8;
                out += 8;
            } else {
                *out++ = static_cast<WCHAR>(lead);
                ++p;
            }
        } else if (lead < 0xE0) {
            *out++ = static_cast<WCHAR>(((lead & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else {
            *out++ = static_cast<WCHAR>(((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) |
                                        (p[2] & 0x3F));
            p += 3;
        }
    }
    return out;
}

WCHAR* Utf8ToWide(const uint8_t* bytes, uint32_t count) {
    // Measured before the allocation, so an invalid sequence raises with nothing to free.
    const uint32_t units = Utf8ToWideLength(bytes, count);
    WCHAR* text = new WCHAR[static_cast<size_t>(units) + 1];
    // The returned end is the terminator's slot; for null bytes that is text[0].
    utf8::decodeChecked(bytes, count, text)[0] = 0;
    return text;
}

WCHAR* Utf8ToWide(const char* bytes, uint32_t count) {
    return Utf8ToWide(reinterpret_cast<const uint8_t*>(bytes), count);
}

namespace {

// Each comparison adds 1 when true: 0x41 takes 1 byte, 0xE9 takes 2 and 0x20AC takes 3.
inline uint32_t encodedBytes(uint32_t unit) { return 1u + (unit >= 0x80) + (unit >= 0x800); }

}  // namespace

uint32_t WideToUtf8Length(const WCHAR* first, const WCHAR* last) {
    const uint32_t units = rangeLength(first, last);
    // Three bytes per unit at most: up to this many units a 32-bit sum
    // cannot overflow.
    if (units <= 0x55555555u) {
        uint32_t bytes = 0;
        uint32_t i = 0;
        for (; units - i >= 4; i += 4) {
            if (fourAsciiUnits(first + i)) {
                bytes += 4;
            } else {
                bytes += encodedBytes(first[i]) + encodedBytes(first[i + 1]) +
                         encodedBytes(first[i + 2]) + encodedBytes(first[i + 3]);
            }
        }
        for (; i < units; ++i) bytes += encodedBytes(first[i]);
        return bytes;
    }
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < units; ++i) bytes += encodedBytes(first[i]);
    // The limit is one below the 32-bit maximum, so the count plus a terminator still fits in 32
    // bits.
    if (bytes > 0xFFFFFFFEu) {
        throw exception::BoundExceeded2(VYN_SOURCE_FILE, __LINE__,
                                        exception::k_ResultingStringTooLarge);
    }
    return static_cast<uint32_t>(bytes);
}

uint32_t WideToUtf8Length(const WCHAR* text) {
    if (text == nullptr) return 0;
    return WideToUtf8Length(text, text + terminatedLength(text));
}

uint8_t* utf8::encode(const WCHAR* first, const WCHAR* last, uint8_t* out) {
    const WCHAR* p = first;
    const WCHAR* const end = first + rangeLength(first, last);
    while (p != end) {
        // Both halves must be ASCII; otherwise one unit is encoded below and the test is repeated
        // from the next unit.
        if (end - p >= 8 && fourAsciiUnits(p) && fourAsciiUnits(p + 4)) {
            // Through a local copy, for the reason given in decodeChecked.
            WCHAR chunk[8];
            memcpy(chunk, p, sizeof chunk);
            for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(chunk[i]);
            out += 8;
            p += 8;
            continue;
        }
        const uint32_t unit = *p++;
        if (unit < 0x80) {
            *out++ = static_cast<uint8_t>(unit);
        } else if (unit < 0x800) {
            out[0] = static_cast<uint8_t>(0xC0 | (unit >> 6));
            out[1] = static_cast<uint8_t>(0x80 | (unit & 0x3F));
            out += 2;
        } else {
            // The unit is split into 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out[0] = static_cast<uint8_t>(0xE0 | (unit >> 12));
            out[1] = static_cast<uint8_t>(0x80 | ((unit >> 6) & 0x3F));
            out[2] = static_cast<uint8_t>(0x80 | (unit & 0x3F));
            out += 3;
        }
    }
    return out;
}

char* WideToUtf8(const WCHAR* first, const WCHAR* last) {
    const uint32_t bytes = WideToUtf8Length(first, last);
    char* text = new char[static_cast<size_t>(bytes) + 1];
    uint8_t* end = utf8::encode(first, last, reinterpret_cast<uint8_t*>(text));
    *end = 0;
    return text;
}

char* WideToUtf8(const WCHAR* text) {
    // This measures zero bytes, so the caller still gets an allocated text holding just the
    // terminator, not a null pointer.
    if (text == nullptr) return WideToUtf8(nullptr, nullptr);
    return WideToUtf8(text, text + terminatedLength(text));
}

}  // namespace vyn
}  // namespace zq
