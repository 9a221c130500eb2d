/*
 * Builds terminated wide texts in blocks from vksAlloc: the counted forms size theirs through
 * allocateUnits, and the terminated form measures its text first and then calls the counted one.
 */
#include "frame/wide_result.h"

#include <stdint.h>
#include <string.h>

#include "vksutils/vksutils.h"

namespace zq {
namespace vyn {

namespace {

// The heap takes a 32-bit byte count; longer texts cannot be handed out.
WCHAR* allocateUnits(size_t length) noexcept {
    // With two-byte units the longest accepted length is 2147483646, which asks for 4294967294
    // bytes, so the cast below loses nothing.
    if (length >= (UINT32_MAX / sizeof(WCHAR))) return nullptr;
    return static_cast<WCHAR*>(vksAlloc(static_cast<uint32_t>((length + 1) * sizeof(WCHAR))));
}

}  // namespace

WCHAR* newWideText(const char* narrow, size_t length) noexcept {
    WCHAR* text = allocateUnits(length);
    if (text == nullptr) return nullptr;
    // Going through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (size_t i = 0; i < length; ++i) text[i] = static_cast<unsigned char>(narrow[i]);
    text[length] = 0;
    return text;
}

WCHAR* newWideText(const char16_t* wide, size_t length) noexcept {
    WCHAR* text = allocateUnits(length);
    if (text == nullptr) return nullptr;
    if (length != 0) memcpy(text, wide, length * sizeof(WCHAR));
    text[length] = 0;
    return text;
}

WCHAR* newWideText(const char16_t* text) noexcept {
    if (text == nullptr) return nullptr;
    size_t length = 0;
    while (text[length] != 0) ++length;
    return newWideText(text, length);
}

}  // namespace vyn
}  // namespace zq
