#include "registration/component_section.h"

#include <string.h>

#include "foundation/guid_text.h"
#include "ini/ini_section_handle.h"
#include "registration/document_sets.h"
#include "registration/identifier_text.h"
#include "registration/registration_layout.h"

namespace vks_registration {

using zq::vyn::NarrowString;

namespace {

// Values of a component section are read into buffers of this many bytes.
constexpr uint32_t k_SectionValueBufferSize = 260;

// The section is found once, and each value read through it.
class SectionReader {
public:
    SectionReader(IniHandle* document, const char* section)
        : m_section(IniFindSectionHandle(document, section)) {}

    bool has(const char* key) const { return IniSectionEntryExists(m_section, key) > 0; }

    // The value unescaped, cut at 259 characters; empty when absent.
    void copy(const char* key, char (&buffer)[k_SectionValueBufferSize]) const {
        IniSectionGetStringBuffer(m_section, key, buffer, sizeof buffer);
    }

    NarrowString text(const char* key) const {
        char buffer[k_SectionValueBufferSize];
        copy(key, buffer);
        return NarrowString(buffer);
    }

    // The value unescaped and whole; empty when absent.
    NarrowString whole(const char* key) const {
        const char* value = nullptr;
        return IniSectionGetString(m_section, key, &value) == 1 && value != nullptr
                   ? NarrowString(value)
                   : NarrowString();
    }

    // The unsigned value, or the fallback when there is none that reads as
    // one (absent, empty, not a number).
    uint32_t number(const char* key, uint32_t fallback) const {
        uint32_t value = 0;
        return IniSectionGetUInt32(m_section, key, &value) == 1 ? value : fallback;
    }

private:
    IniSectionHandle m_section;
};

bool holdsSeparator(const char* value) { return strpbrk(value, "/\\") != nullptr; }

// An expert's bare file name completed with the system directory.
NarrowString completedFileName(const char* systemDirectory, const char* bareName) {
    NarrowString inSystemDirectory(systemDirectory);
    inSystemDirectory += bareName;
    return inSystemDirectory;
}

// The identifier as the file records a dictionary's: the text form without
// braces.
void bareIdentifierText(const GUID& identifier, char (&text)[zq::vyn::k_GuidTextLength + 1]) {
    zq::vyn::formatGuidText(identifier, text);
    memmove(text, text + 1, zq::vyn::k_BareGuidTextLength);
    text[zq::vyn::k_BareGuidTextLength] = '\0';
}

}  // namespace

// Each text is made once, where the component keeps it: a text read into a
// temporary and assigned would cost a block more and a copy, for every
// component of every start.
ComponentSection readComponentSection(IniHandle* document, const char* section,
                                      const char* systemDirectory) {
    const SectionReader reader(document, section);
    _vksComponentType type = vksObjectExpert;
    if (reader.has(k_SchemaVersionKey)) {
        type = vksDataDictionary;
    } else if (reader.has(k_PnPKey)) {
        type = vksResourceExpert;
    }
    const bool dictionary = type == vksDataDictionary;
    char fileName[k_SectionValueBufferSize];
    reader.copy(k_FileNameKey, fileName);
    const bool completed = !dictionary && fileName[0] != 0 && !holdsSeparator(fileName);
    ComponentSection read{
        type,
        reader.text(k_IdentifierKey),
        GUID{},
        completed ? completedFileName(systemDirectory, fileName) : NarrowString(fileName),
        completed,
        dictionary ? reader.text(k_PrefixKey) : NarrowString(),
        dictionary ? reader.number(k_SchemaVersionKey, 0) : 0,
        dictionary ? reader.number(k_FragmentRegisteredKey, 0) : 0,
        dictionary ? reader.number(k_LastInstalledSchemaVersionKey, k_UnknownSchemaVersion)
                   : k_UnknownSchemaVersion,
        type == vksResourceExpert ? reader.text(k_PnPKey) : NarrowString(),
        dictionary ? NarrowString() : reader.whole(k_BindingClassesKey)};
    read.identifier = identifierFromText(read.identifierText.c_str(), read.identifierText.size());
    return read;
}

void writeDictionarySection(IniHandle* document, const DictionarySection& dictionary) {
    char identifier[zq::vyn::k_GuidTextLength + 1];
    bareIdentifierText(dictionary.identifier, identifier);
    const char* section = dictionary.name;
    setString(document, k_ComponentsSection, section, section);
    setString(document, section, k_IdentifierKey, identifier);
    setString(document, section, k_FileNameKey, dictionary.fileName);
    setUInt32(document, section, k_SchemaVersionKey, dictionary.schemaVersion);
    setUInt32(document, section, k_FragmentRegisteredKey, dictionary.fragmentRegistered);
    setUInt32(document, section, k_LastInstalledSchemaVersionKey,
              dictionary.lastInstalledSchemaVersion);
    setString(document, section, k_PrefixKey, dictionary.prefix);
}

}  // namespace vks_registration
