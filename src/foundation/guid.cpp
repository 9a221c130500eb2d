#include "foundation/guid.h"

#include "foundation/exception.h"
#include "foundation/guid_text.h"
#include "foundation/little_endian.h"
#include "foundation/osdep/make_guid.h"

namespace zq {
namespace vyn {

namespace {

constexpr uint32_t k_Data4Size = 8;

// The value of a terminated text, or BadGuidString.  The length is counted
// only as far as one unit past the form, so a long text is not walked.
GUID parseOrRaise(const WCHAR* text, uint32_t length) {
    GUID parsed;
    if (text == nullptr || !parseGuidText(text, length, parsed))
        VYN_RAISE(exception::BadGuidString);
    return parsed;
}

uint32_t boundedLength(const WCHAR* text) {
    uint32_t length = 0;
    // Stops at 39 at the latest, which is already not 38, so a longer text is rejected by its
    // length alone. A null text counts as 0.
    if (text != nullptr) {
        while (length <= k_GuidTextLength && text[length] != 0) ++length;
    }
    return length;
}

}  // namespace

Guid::Guid(CreateNew) : m_value(osdep::MakeGUID()) {}

Guid::Guid(const WideString& text) : m_value(parseOrRaise(text.c_str(), text.size())) {}

Guid::Guid(const WCHAR* text) : m_value(parseOrRaise(text, boundedLength(text))) {}

void Guid::fromString(const WideString& text) { m_value = parseOrRaise(text.c_str(), text.size()); }

void Guid::fromString(const WCHAR* text) { m_value = parseOrRaise(text, boundedLength(text)); }

WideString Guid::toString() const {
    WCHAR text[k_GuidTextLength + 1];
    formatGuidText(m_value, text);
    return WideString(text, k_GuidTextLength);
}

void Guid::serialize(uint8_t*& cursor, const uint8_t* end) const {
    // Without this check of the whole form, a 10-byte buffer would take Data1 to Data3 and raise
    // only at Data4, leaving the cursor moved.
    checkWriteBounds(cursor, size(), end);
    putUInt32LE(cursor, end, m_value.Data1);
    putUInt16LE(cursor, end, m_value.Data2);
    putUInt16LE(cursor, end, m_value.Data3);
    putBytes(cursor, end, m_value.Data4, k_Data4Size);
}

void Guid::deserialize(const uint8_t*& cursor, const uint8_t* end) {
    checkReadBounds(cursor, size(), end);
    GUID read;
    read.Data1 = getUInt32LE(cursor, end);
    read.Data2 = getUInt16LE(cursor, end);
    read.Data3 = getUInt16LE(cursor, end);
    getBytes(cursor, end, read.Data4, k_Data4Size);
    m_value = read;
}

void Guid::deserialize(uint8_t*& cursor, const uint8_t* end) {
    // A uint8_t* cannot bind to a const uint8_t*& parameter, so a copy does the walking. The
    // caller's cursor moves only if the read did not raise.
    const uint8_t* p = cursor;
    deserialize(p, end);
    cursor = const_cast<uint8_t*>(p);
}

}  // namespace vyn
}  // namespace zq
