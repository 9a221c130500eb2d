// Which names a component may have in the registration file.  A component's
// name is a key of "ZULComponents" and of "VKRContentsSection" and the name
// of its own section, and keys are written as they are: a name the file
// cannot hold comes back as something else, or breaks what follows it.
//   - empty, or with white space at either end: the reader trims keys, so
//     the name read back is another one (or none);
//   - holding a line break: the rest of the name becomes a line of its own,
//     such as a section header that takes over every entry behind it;
//   - beginning with "[", ";" or "#", or holding "=" or "]": a header, a
//     comment, a key cut short, a section name cut short;
//   - ending in " Line" and digits: the reader takes the key for a piece of
//     a long value split over numbered lines and joins it ("Pump Line1"
//     comes back as "Pump");
//   - one of the file's own sections, in any case: its section is the
//     file's, and dropping the component would drop that section with it
//     (the stamps of every product, for "Registration").
// The rule is a pure function of the text, as the file holds it (8-bit).
#ifndef VKSUTILS_REGISTRATION_COMPONENT_NAME_RULE_H
#define VKSUTILS_REGISTRATION_COMPONENT_NAME_RULE_H

namespace vks_registration {

enum class ComponentNameFault {
    None,
    Empty,
    LineBreak,
    OuterWhiteSpace,
    LeadingMark,
    ReservedCharacter,
    NumberedPiece,
    SectionOfTheFile,
};

// The first fault the name has, or None; a null name is Empty.
ComponentNameFault componentNameFault(const char* name);

inline bool isRegistrableComponentName(const char* name) {
    return componentNameFault(name) == ComponentNameFault::None;
}

// Why a name is refused, in words that complete "its name ...".
const char* componentNameFaultText(ComponentNameFault fault);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_COMPONENT_NAME_RULE_H
