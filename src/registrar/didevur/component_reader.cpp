// Reading one component section of the registration document into the
// registry.
//
// The kind of a component follows from its section: "SchemaVersion" makes a
// data dictionary, else "PnP" a resource expert, else it is an object
// expert.  Values of the section count up to 259 characters.  An expert's
// bare file name is taken to be in the system directory: it is completed
// there and the completed name is written back to the file.

#include <string.h>

#include <memory>

#include "foundation/string_base.h"
#include "frame/system_paths.h"
#include "registrar/component_record.h"
#include "registrar/didevur/document_sets.h"
#include "registrar/didevur/identifier_text.h"
#include "registrar/didevur/linux_registrar.h"
#include "registrar/didevur/registration_layout.h"

using zq::vyn::NarrowString;
namespace layout = vks_registration;

namespace {

// Values of a component section are read into buffers of this many bytes.
constexpr uint32_t k_SectionValueBufferSize = 260;

constexpr uint32_t k_DictionaryRevision = 2;
constexpr uint32_t k_ExpertRevision = 3;
constexpr uint32_t k_UnknownSchemaVersion = 0xFFFFFFFFu;

class SectionReader {
public:
    SectionReader(IniHandle* document, const char* section)
        : m_document(document), m_section(section) {}

    bool has(const char* key) const { return IniEntryExists(m_document, m_section, key) > 0; }

    // The value unescaped, cut at 259 characters; empty when absent.
    NarrowString text(const char* key) const {
        char buffer[k_SectionValueBufferSize];
        IniGetStringBuffer(m_document, m_section, key, buffer, sizeof buffer);
        return NarrowString(buffer);
    }

    // The unsigned value, or the fallback when there is none that reads as
    // one (absent, empty, not a number).
    uint32_t number(const char* key, uint32_t fallback) const {
        uint32_t value = 0;
        return IniGetUInt32(m_document, m_section, key, &value) == 1 ? value : fallback;
    }

private:
    IniHandle* m_document;
    const char* m_section;
};

bool holdsSeparator(const NarrowString& value) {
    return value.find('/') != NarrowString::npos || value.find('\\') != NarrowString::npos;
}

}  // namespace

HRESULT CvksLinuxRegistrar::ReadComponent(WCHAR* name) {
    zq::vyn::osdep::MutexHolder hold(RegistrarLock());
    const NarrowString section(name);
    IniHandle* document = Document().handle();
    const SectionReader reader(document, section.c_str());

    _vksComponentType type = vksObjectExpert;
    if (reader.has(layout::k_SchemaVersionKey)) {
        type = vksDataDictionary;
    } else if (reader.has(layout::k_PnPKey)) {
        type = vksResourceExpert;
    }
    const bool expert = type != vksDataDictionary;

    // The record points into these texts; the component copies them all.
    const NarrowString identifier = reader.text(layout::k_IdentifierKey);
    NarrowString fileName = reader.text(layout::k_FileNameKey);
    bool completed = false;
    if (expert && !fileName.empty() && !holdsSeparator(fileName)) {
        NarrowString inSystemDirectory(k_SystemDirectory);
        inSystemDirectory += fileName;
        fileName = inSystemDirectory;
        vks_registration::setString(document, section.c_str(), layout::k_FileNameKey, fileName.c_str());
        completed = true;
    }
    zq::vyn::WideString fileNameText(fileName);
    zq::vyn::WideString detailText;

    _vksComponent2 record;
    memset(&record, 0, sizeof record);
    record.size = k_ComponentRecordSize;
    record.revision = expert ? k_ExpertRevision : k_DictionaryRevision;
    record.type = type;
    record.name = name;
    record.identifier = identifierFromText(identifier.c_str(), identifier.size());
    record.fileName = fileNameText.begin();
    if (type == vksDataDictionary) {
        _vksDataDictionaryDetail& detail = record.detail.dictionary;
        detailText = zq::vyn::WideString(reader.text(layout::k_PrefixKey));
        detail.prefix = detailText.begin();
        detail.schemaVersion = reader.number(layout::k_SchemaVersionKey, 0);
        detail.fragmentRegistered = reader.number(layout::k_FragmentRegisteredKey, 0);
        detail.lastInstalledSchemaVersion =
            reader.number(layout::k_LastInstalledSchemaVersionKey, k_UnknownSchemaVersion);
    } else if (type == vksResourceExpert) {
        detailText = zq::vyn::WideString(reader.text(layout::k_PnPKey));
        record.detail.resource.pnp = detailText.begin();
    }
    std::unique_ptr<CvksComponent> component(new CvksComponent(record, false));

    HRESULT result = S_OK;
    if (expert) {
        const HRESULT populated = PopulateBindingClasses(component.get());
        if (SUCCEEDED(populated)) result = populated;
    }
    InsertComponent(std::move(component));
    if (completed) WriteRegistrationFile();
    return result;
}
