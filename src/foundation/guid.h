// The foundation's GUID value: one GUID and nothing else (16 bytes), with
// the strict text form, the little-endian wire form and a null value of its
// own.
//
// The null value k_null is {5DCB1616-8ADE-4496-8D70-895D84034A17}, not the
// all-zero GUID: a default Guid holds k_null, and a Guid that holds the
// all-zero GUID is not null.
//
// Wire form, 16 bytes: Data1 (4, little-endian), Data2 (2, little-endian),
// Data3 (2, little-endian), Data4[0..7] in order.
#ifndef VKSUTILS_FOUNDATION_GUID_H
#define VKSUTILS_FOUNDATION_GUID_H

#include <stdint.h>

#include "foundation/guid_order.h"
#include "foundation/string_base.h"
#include "vksutils/vkstypes.h"

namespace zq {
namespace vyn {

class Guid {
public:
    static constexpr GUID k_null = {
        0x5DCB1616, 0x8ADE, 0x4496, {0x8D, 0x70, 0x89, 0x5D, 0x84, 0x03, 0x4A, 0x17}};

    // Asks the constructor for a new time-based GUID (MakeGUID).
    enum CreateNew { createNew };

    Guid() noexcept : m_value(k_null) {}
    Guid(const GUID& value) noexcept : m_value(value) {}
    explicit Guid(CreateNew);

    // Parse the text form: exactly 38 units, digits of either case.  Raise
    // BadGuidString for anything else (a null text included).
    explicit Guid(const WideString& text);
    explicit Guid(const WCHAR* text);

    // The same on an existing Guid, which keeps its value unless the whole
    // text is read.
    void fromString(const WideString& text);
    void fromString(const WCHAR* text);

    // The text form, upper-case digits.
    WideString toString() const;

    // The wire form through a byte cursor: BufferOverflow when the 16 bytes
    // do not fit, DeserializationError when fewer are there.  Neither
    // touches the cursor, the buffer or the value when it raises.
    void serialize(uint8_t*& cursor, const uint8_t* end) const;
    void deserialize(const uint8_t*& cursor, const uint8_t* end);
    void deserialize(uint8_t*& cursor, const uint8_t* end);

    bool isNull() const noexcept { return m_value == k_null; }
    static constexpr uint32_t size() noexcept { return 16; }

    const GUID& value() const noexcept { return m_value; }
    operator const GUID&() const noexcept { return m_value; }

    void swap(Guid& other) noexcept {
        const GUID held = m_value;
        m_value = other.m_value;
        other.m_value = held;
    }

    friend bool operator==(const Guid& a, const Guid& b) noexcept { return a.m_value == b.m_value; }
    friend bool operator!=(const Guid& a, const Guid& b) noexcept {
        return !(a.m_value == b.m_value);
    }
    friend bool operator<(const Guid& a, const Guid& b) noexcept { return a.m_value < b.m_value; }

private:
    GUID m_value;
};

inline void swap(Guid& a, Guid& b) noexcept { a.swap(b); }

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_GUID_H
