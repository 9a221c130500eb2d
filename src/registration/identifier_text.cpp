// Reading component identifiers from registration text.

#include "registration/identifier_text.h"

#include <string.h>

#include "foundation/guid_text.h"

GUID identifierFromText(const char* text, uint32_t length) {
    GUID guid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    if (text == nullptr) return guid;
    if (memchr(text, '{', length) != nullptr) {
        zq::vyn::parseGuidText(text, length, guid);
    } else {
        zq::vyn::parseBareGuidText(text, length, guid);
    }
    return guid;
}

GUID identifierFromText(const char* text) {
    return identifierFromText(text, text ? static_cast<uint32_t>(strlen(text)) : 0);
}
