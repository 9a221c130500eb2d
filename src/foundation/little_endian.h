// Byte cursors over little-endian message buffers.  A writer or reader checks
// that its bytes lie between the cursor and the buffer's end before it
// touches them, and moves the cursor past them afterwards; a failed check
// leaves the cursor and the buffer untouched.  Values are put together byte
// by byte with shifts, so the host's byte order never shows.
#ifndef VKSUTILS_FOUNDATION_LITTLE_ENDIAN_H
#define VKSUTILS_FOUNDATION_LITTLE_ENDIAN_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "foundation/source_position.h"

namespace zq {
namespace vyn {

// Raise BufferOverflow and DeserializationError; out of line to keep the
// checks small.
[[noreturn]] void raiseBufferOverflow(const char* file, int32_t line);
[[noreturn]] void raiseDeserializationError(const char* file, int32_t line);

// True when count bytes fit between pos and end.  Written without forming
// pos + count, which may lie beyond any object.
inline bool bytesFit(const uint8_t* pos, uint64_t count, const uint8_t* end) {
    return pos <= end && count <= static_cast<uint64_t>(end - pos);
}

// The writing check: BufferOverflow unless count bytes fit.
inline void checkWriteBounds(const uint8_t* pos, uint64_t count, const uint8_t* end) {
    if (!bytesFit(pos, count, end)) raiseBufferOverflow(VYN_SOURCE_FILE, __LINE__);
}

// The reading check: DeserializationError unless count bytes are there.
inline void checkReadBounds(const uint8_t* pos, uint64_t count, const uint8_t* end) {
    if (!bytesFit(pos, count, end)) raiseDeserializationError(VYN_SOURCE_FILE, __LINE__);
}

// Unchecked stores and loads, for writers that checked a whole form at once.
inline void storeUInt16LE(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

inline void storeUInt32LE(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

inline uint16_t loadUInt16LE(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t loadUInt32LE(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Checked writers: each checks its bytes, writes them and advances cursor.
inline void putUInt8(uint8_t*& cursor, const uint8_t* end, uint8_t value) {
    checkWriteBounds(cursor, 1, end);
    *cursor++ = value;
}

inline void putUInt16LE(uint8_t*& cursor, const uint8_t* end, uint16_t value) {
    checkWriteBounds(cursor, 2, end);
    storeUInt16LE(cursor, value);
    cursor += 2;
}

inline void putUInt32LE(uint8_t*& cursor, const uint8_t* end, uint32_t value) {
    checkWriteBounds(cursor, 4, end);
    storeUInt32LE(cursor, value);
    cursor += 4;
}

inline void putBytes(uint8_t*& cursor, const uint8_t* end, const void* bytes, uint32_t count) {
    checkWriteBounds(cursor, count, end);
    if (count != 0) memcpy(cursor, bytes, count);
    cursor += count;
}

// Checked readers, for cursors over constant and over writable buffers.
inline uint8_t getUInt8(const uint8_t*& cursor, const uint8_t* end) {
    checkReadBounds(cursor, 1, end);
    return *cursor++;
}

inline uint16_t getUInt16LE(const uint8_t*& cursor, const uint8_t* end) {
    checkReadBounds(cursor, 2, end);
    const uint16_t value = loadUInt16LE(cursor);
    cursor += 2;
    return value;
}

inline uint32_t getUInt32LE(const uint8_t*& cursor, const uint8_t* end) {
    checkReadBounds(cursor, 4, end);
    const uint32_t value = loadUInt32LE(cursor);
    cursor += 4;
    return value;
}

inline void getBytes(const uint8_t*& cursor, const uint8_t* end, void* bytes, uint32_t count) {
    checkReadBounds(cursor, count, end);
    if (count != 0) memcpy(bytes, cursor, count);
    cursor += count;
}

inline uint8_t getUInt8(uint8_t*& cursor, const uint8_t* end) {
    checkReadBounds(cursor, 1, end);
    return *cursor++;
}

inline uint16_t getUInt16LE(uint8_t*& cursor, const uint8_t* end) {
    checkReadBounds(cursor, 2, end);
    const uint16_t value = loadUInt16LE(cursor);
    cursor += 2;
    return value;
}

inline uint32_t getUInt32LE(uint8_t*& cursor, const uint8_t* end) {
    checkReadBounds(cursor, 4, end);
    const uint32_t value = loadUInt32LE(cursor);
    cursor += 4;
    return value;
}

inline void getBytes(uint8_t*& cursor, const uint8_t* end, void* bytes, uint32_t count) {
    checkReadBounds(cursor, count, end);
    if (count != 0) memcpy(bytes, cursor, count);
    cursor += count;
}

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_LITTLE_ENDIAN_H
