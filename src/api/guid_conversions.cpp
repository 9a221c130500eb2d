// GUIDs as text and their comparison.  Parsing never fails: text that is not
// a GUID reads as the all-zero GUID.

#include <stdio.h>

#include "frame/wide_result.h"
#include "foundation/guid_text.h"
#include "frame/entry_frame.h"
#include "vksutils/vksutils.h"

namespace {

const GUID k_ZeroGuid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Longest structure text: "{0xffffffff,0xffff,0xffff,{0xff,...}}" is 68
// characters.
constexpr size_t k_StructTextBufferSize = 96;

template <typename Field>
int32_t compareField(Field a, Field b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

// The braces are optional: a text without "{" anywhere is read as if it were
// wrapped in braces, and a text with one is read as it stands.  Either way the
// result must then be exactly the 38-unit form, so a brace at one end only,
// white space around the text, or a text longer than 38 units gives zero.
// Nothing beyond the 39th unit can change that answer, so the text is never
// scanned further.
extern "C" GUID vksGuidFromString(const WCHAR* text) {
    return vksGuardedValue<GUID>(k_ZeroGuid, [&]() -> GUID {
        GUID guid = k_ZeroGuid;
        if (text == nullptr) return guid;
        uint32_t length = 0;
        bool braced = false;
        for (; length <= zq::vyn::k_GuidTextLength && text[length] != 0; ++length) {
            if (text[length] == u'{') braced = true;
        }
        if (braced) {
            zq::vyn::parseGuidText(text, length, guid);
        } else {
            zq::vyn::parseBareGuidText(text, length, guid);
        }
        return guid;
    });
}

extern "C" WCHAR* vksGuidToString(GUID guid) {
    return vksGuardedValue<WCHAR*>(nullptr, [&]() -> WCHAR* {
        const uint32_t bytes = (zq::vyn::k_GuidTextLength + 1) * sizeof(WCHAR);
        WCHAR* text = static_cast<WCHAR*>(vksAlloc(bytes));
        if (text != nullptr) zq::vyn::formatGuidText(guid, text);
        return text;
    });
}

// The text of a C initialiser for the structure: lower-case digits, "0x" on
// every non-zero field and a bare 0 for a zero one, as printf's alternate form
// writes them.
extern "C" WCHAR* vksGuidToStructString(GUID guid) {
    return vksGuardedValue<WCHAR*>(nullptr, [&]() -> WCHAR* {
        char buffer[k_StructTextBufferSize];
        const uint8_t* b = guid.Data4;
        auto h = [](unsigned field) { return static_cast<unsigned short>(field); };
        const int length = snprintf(
            buffer, sizeof(buffer), "{%#lx,%#hx,%#hx,{%#hx,%#hx,%#hx,%#hx,%#hx,%#hx,%#hx,%#hx}}",
            static_cast<unsigned long>(guid.Data1), h(guid.Data2), h(guid.Data3), h(b[0]), h(b[1]),
            h(b[2]), h(b[3]), h(b[4]), h(b[5]), h(b[6]), h(b[7]));
        if (length < 0 || static_cast<size_t>(length) >= sizeof(buffer)) return nullptr;
        return zq::vyn::newWideText(buffer, static_cast<size_t>(length));
    });
}

// Field by field as unsigned numbers, Data1 first, then the bytes of Data4 in
// order: the same order on either byte order of the host.
extern "C" int32_t vksDceGuidCompare(GUID a, GUID b) {
    return vksGuardedValue<int32_t>(0, [&]() -> int32_t {
        if (int32_t order = compareField(a.Data1, b.Data1)) return order;
        if (int32_t order = compareField(a.Data2, b.Data2)) return order;
        if (int32_t order = compareField(a.Data3, b.Data3)) return order;
        for (int i = 0; i < 8; ++i) {
            if (int32_t order = compareField(a.Data4[i], b.Data4[i])) return order;
        }
        return 0;
    });
}
