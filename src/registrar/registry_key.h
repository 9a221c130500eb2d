// A component identifier as the registry searches it: two unsigned 64-bit
// numbers whose order, high first, is the identifier order of
// foundation/guid_order.h (Data1, Data2, Data3 as unsigned numbers, then
// Data4 from its first byte).  Comparing two of them needs no branch, which
// is what keeps the search of a large registry short.
#ifndef VKSUTILS_REGISTRAR_REGISTRY_KEY_H
#define VKSUTILS_REGISTRAR_REGISTRY_KEY_H

#include <stdint.h>

#include "vksutils/vkstypes.h"

struct RegistryKey {
    uint64_t high;  // Data1, Data2, Data3
    uint64_t low;   // Data4[0] .. Data4[7], the first the most significant
};

// Data4 is spelled out byte by byte rather than looped over: the compiler
// turns the spelled-out form into one load (with a byte swap on a
// little-endian host), and every lookup starts here.
inline RegistryKey registryKeyOf(const GUID& id) noexcept {
    const uint8_t* d = id.Data4;
    const uint64_t low = (uint64_t{d[0]} << 56) | (uint64_t{d[1]} << 48) | (uint64_t{d[2]} << 40) |
                         (uint64_t{d[3]} << 32) | (uint64_t{d[4]} << 24) | (uint64_t{d[5]} << 16) |
                         (uint64_t{d[6]} << 8) | uint64_t{d[7]};
    return RegistryKey{(uint64_t{id.Data1} << 32) | (uint64_t{id.Data2} << 16) | id.Data3, low};
}

inline GUID identifierOf(const RegistryKey& key) noexcept {
    GUID id;
    id.Data1 = static_cast<uint32_t>(key.high >> 32);
    id.Data2 = static_cast<uint16_t>(key.high >> 16);
    id.Data3 = static_cast<uint16_t>(key.high);
    for (int i = 0; i < 8; ++i) id.Data4[i] = static_cast<uint8_t>(key.low >> (56 - 8 * i));
    return id;
}

inline bool operator<(const RegistryKey& a, const RegistryKey& b) noexcept {
    return (a.high < b.high) | ((a.high == b.high) & (a.low < b.low));
}

inline bool operator==(const RegistryKey& a, const RegistryKey& b) noexcept {
    return (a.high == b.high) & (a.low == b.low);
}

#endif  // VKSUTILS_REGISTRAR_REGISTRY_KEY_H
