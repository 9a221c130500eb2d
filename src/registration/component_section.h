// One component section of the registration document, read into the values
// a registered component takes from it.  The store's registrar reads every
// component named in "ZULComponents" this way when it is built, and the tool
// reads the sections the same way to show what a start would register, so
// both agree on every kind, default and completion.  Reading changes
// nothing: completing an expert's bare file name is reported, and the
// registrar alone stores the completed name back.
#ifndef VKSUTILS_REGISTRATION_COMPONENT_SECTION_H
#define VKSUTILS_REGISTRATION_COMPONENT_SECTION_H

#include <stdint.h>

#include "foundation/string_base.h"
#include "ini/ini.h"
#include "vksutils/vksenums.h"
#include "vksutils/vkstypes.h"

namespace vks_registration {

// "LastInstalledSchemaVersion" of a dictionary that has none.
constexpr uint32_t k_UnknownSchemaVersion = 0xFFFFFFFFu;

// The revisions of the records registered from a section.
constexpr uint32_t k_DictionaryRevision = 2;
constexpr uint32_t k_ExpertRevision = 3;

struct ComponentSection {
    // "SchemaVersion" makes a data dictionary, else "PnP" a resource expert,
    // else the section is an object expert.
    _vksComponentType type = vksObjectExpert;
    // "Identifier" as text and as read: braced or not, anything else the
    // all-zero GUID.
    zq::vyn::NarrowString identifierText;
    GUID identifier{};
    // "FileName"; an expert's bare name completed with the system directory.
    zq::vyn::NarrowString fileName;
    bool fileNameCompleted = false;
    // Data dictionaries.
    zq::vyn::NarrowString prefix;
    uint32_t schemaVersion = 0;
    uint32_t fragmentRegistered = 0;
    uint32_t lastInstalledSchemaVersion = k_UnknownSchemaVersion;
    // Resource experts.
    zq::vyn::NarrowString pnp;
    // The section's own "BINDING_CLASSES"; the registrar joins those of every
    // section naming the same file.
    zq::vyn::NarrowString bindingClasses;

    bool expert() const { return type != vksDataDictionary; }
    uint32_t revision() const { return expert() ? k_ExpertRevision : k_DictionaryRevision; }
};

// The section of the document named `section`; values count up to 259
// characters.  `systemDirectory` ends in "/".
ComponentSection readComponentSection(IniHandle* document, const char* section,
                                      const char* systemDirectory);

// What registering a data dictionary writes of it.
struct DictionarySection {
    const char* name = "";
    GUID identifier{};
    const char* fileName = "";
    uint32_t schemaVersion = 0;
    uint32_t fragmentRegistered = 0;
    uint32_t lastInstalledSchemaVersion = 0;
    const char* prefix = "";
};

// Names the dictionary in "ZULComponents" and writes its section: the
// identifier without braces, the file, the numbers and the prefix, in that
// order.  Raises std::bad_alloc.
void writeDictionarySection(IniHandle* document, const DictionarySection& dictionary);

}  // namespace vks_registration

#endif  // VKSUTILS_REGISTRATION_COMPONENT_SECTION_H
