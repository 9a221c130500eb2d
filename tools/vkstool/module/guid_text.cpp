#include "guid_text.h"

#include "vkstool/failure.h"
#include "vksutils/vksutils.h"
#include "wide_text.h"

namespace vkstool {

namespace {

// True when the text is the null GUID in a form the parser accepts; only
// then may a null answer of the parser stand.
bool spellsNullGuid(const std::string& text) {
    std::string inner = text;
    if (inner.size() == 38 && inner.front() == '{' && inner.back() == '}')
        inner = inner.substr(1, 36);
    if (inner.size() != 36) return false;
    for (size_t i = 0; i < inner.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (inner[i] != (dash ? '-' : '0')) return false;
    }
    return true;
}

}  // namespace

bool isNullGuid(const GUID& guid) {
    if (guid.Data1 != 0 || guid.Data2 != 0 || guid.Data3 != 0) return false;
    for (uint8_t byte : guid.Data4) {
        if (byte != 0) return false;
    }
    return true;
}

GUID parseGuid(const std::string& text, const std::string& what) {
    const std::u16string wide = widen(text);
    const GUID guid = vksGuidFromString(wide.c_str());
    if (isNullGuid(guid) && !spellsNullGuid(text)) {
        throw UsageError("not a " + what + ": \"" + text +
                         "\" (expected 8-4-4-4-12 hexadecimal digits, braces optional)");
    }
    return guid;
}

std::string guidText(const GUID& guid) {
    WCHAR* text = vksGuidToString(guid);
    if (text == nullptr) throw ModuleFailure("vksGuidToString", E_OUTOFMEMORY);
    return takeText(text);
}

}  // namespace vkstool
