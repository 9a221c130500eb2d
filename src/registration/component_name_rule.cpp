#include "registration/component_name_rule.h"

#include <string.h>

#include "ini/ini.h"
#include "ini/store/ini_compare.h"
#include "registration/registration_layout.h"

namespace vks_registration {

namespace {

constexpr char k_PieceMarker[] = " Line";

// White space of the C locale, which the reader trims from keys.
bool isWhite(char c) { return iniIsSpace(static_cast<unsigned char>(c)); }

// " Line" followed by nothing but one or more digits up to the end.  The
// reader looks only behind the first " Line"; a name with the marker twice
// is refused as well, since no caller needs one.
bool endsInNumberedPiece(const char* name, size_t length) {
    const char* end = name + length;
    const char* digits = end;
    while (digits > name && digits[-1] >= '0' && digits[-1] <= '9') --digits;
    const size_t marker = sizeof k_PieceMarker - 1;
    return digits < end && static_cast<size_t>(digits - name) >= marker &&
           memcmp(digits - marker, k_PieceMarker, marker) == 0;
}

bool namesASectionOfTheFile(const char* name) {
    static const char* const k_Sections[] = {k_StoreSection, k_ComponentsSection,
                                             k_RegistrationSection, k_ContentsSection,
                                             k_DigestSection};
    for (const char* section : k_Sections) {
        if (IniCompareNoCase(name, section) == 0) return true;
    }
    return false;
}

}  // namespace

ComponentNameFault componentNameFault(const char* name) {
    if (name == nullptr || name[0] == '\0') return ComponentNameFault::Empty;
    const size_t length = strlen(name);
    if (strpbrk(name, "\n\r") != nullptr) return ComponentNameFault::LineBreak;
    if (isWhite(name[0]) || isWhite(name[length - 1])) return ComponentNameFault::OuterWhiteSpace;
    if (name[0] == '[' || name[0] == ';' || name[0] == '#') return ComponentNameFault::LeadingMark;
    if (strpbrk(name, "=]") != nullptr) return ComponentNameFault::ReservedCharacter;
    if (endsInNumberedPiece(name, length)) return ComponentNameFault::NumberedPiece;
    if (namesASectionOfTheFile(name)) return ComponentNameFault::SectionOfTheFile;
    return ComponentNameFault::None;
}

const char* componentNameFaultText(ComponentNameFault fault) {
    switch (fault) {
        case ComponentNameFault::None:
            return "can be registered";
        case ComponentNameFault::Empty:
            return "is empty";
        case ComponentNameFault::LineBreak:
            return "holds a line break";
        case ComponentNameFault::OuterWhiteSpace:
            return "begins or ends with white space";
        case ComponentNameFault::LeadingMark:
            return "begins with \"[\", \";\" or \"#\"";
        case ComponentNameFault::ReservedCharacter:
            return "holds \"=\" or \"]\"";
        case ComponentNameFault::NumberedPiece:
            return "ends in \" Line\" and digits, which the reader joins to another key";
        case ComponentNameFault::SectionOfTheFile:
            return "is a section of the registration file";
    }
    return "cannot be registered";
}

}  // namespace vks_registration
