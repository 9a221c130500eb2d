#include "registrar/linux_registrar.h"

#include <string.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "foundation/guid_text.h"
#include "foundation/osdep/path.h"
#include "foundation/osdep/text_conversion.h"
#include "foundation/string_base.h"
#include "registrar/binding_classes.h"
#include "registrar/component_record.h"
#include "registration/component_section.h"
#include "registration/document_sets.h"
#include "registration/registration_layout.h"
#include "registration/string_resource_collector.h"
#include "system_paths/system_paths.h"
#include "vksutils/vksutils.h"

using zq::vyn::NarrowString;
using zq::vyn::WideString;
namespace layout = vks_registration;

namespace {

constexpr WCHAR k_BindingClassesKeyWide[] = u"BINDING_CLASSES";


// Replaces an owned string of a registered component by a copy (null for a
// null source), releasing the one it held.  When the heap cannot give the
// copy, the component keeps the string it had rather than losing it.
void replaceString(CvksComponent& component, WCHAR*& field, const WCHAR* source) {
    WCHAR* copy = CopyComponentString(source);
    if (copy == nullptr && source != nullptr) return;
    component.ReleaseString(field);
    field = copy;
}

// The binding-classes text of a file of the previous installation, from its
// own registration file; empty when there is none.
std::string previousInstallationText(const WCHAR* fileName) {
    char* text = nullptr;
    const HRESULT result = vksGetStringResource(layout::k_BindingClassGroupSeparator, fileName,
                                                k_BindingClassesKeyWide, &text,
                                                layout::k_BindingClassesTextLimit);
    std::string copy;
    if (SUCCEEDED(result) && text != nullptr) {
        try {
            copy = text;
        } catch (...) {
            vksFree(text);
            throw;
        }
    }
    vksFree(text);
    return copy;
}

}  // namespace

CvksLinuxRegistrar::CvksLinuxRegistrar(const WCHAR* path) : CvksDidevurRegistrar(path) {
    Initialise();
}

CvksLinuxRegistrar::~CvksLinuxRegistrar() = default;

// --- The component-file reader -----------------------------------------------
// Reading one component section of the registration document into the
// registry.  The section's values are those of readComponentSection
// (registration/component_section.h); an expert's bare file name, completed
// there with the system directory, is stored back and written to the file.

HRESULT CvksLinuxRegistrar::ReadComponent(WCHAR* name) {
    const NarrowString section(name);
    IniHandle* document = Document().handle();
    const layout::ComponentSection read =
        layout::readComponentSection(document, section.c_str(), k_SystemDirectory);
    if (read.fileNameCompleted) {
        layout::setString(document, section.c_str(), layout::k_FileNameKey, read.fileName.c_str());
    }

    // The record points into these texts; the component copies them all.
    // Only a dictionary's prefix and a resource expert's pnp are detail
    // texts; an object expert's pnp is empty and stays unused.
    WideString fileNameText(read.fileName);
    const NarrowString& detail = read.type == vksDataDictionary ? read.prefix : read.pnp;
    WideString detailText(detail.c_str(), detail.size());

    _vksComponent2 record;
    memset(&record, 0, sizeof record);
    record.size = k_ComponentRecordSize;
    record.revision = read.revision();
    record.type = read.type;
    record.name = name;
    record.identifier = read.identifier;
    record.fileName = fileNameText.begin();
    if (read.type == vksDataDictionary) {
        _vksDataDictionaryDetail& dictionary = record.detail.dictionary;
        dictionary.prefix = detailText.begin();
        dictionary.schemaVersion = read.schemaVersion;
        dictionary.fragmentRegistered = read.fragmentRegistered;
        dictionary.lastInstalledSchemaVersion = read.lastInstalledSchemaVersion;
    } else if (read.type == vksResourceExpert) {
        record.detail.resource.pnp = detailText.begin();
    }
    std::unique_ptr<CvksComponent> component = CvksComponent::Copy(record);

    HRESULT result = S_OK;
    if (read.expert()) {
        const SectionBeingRead beingRead{section.c_str(), &read.bindingClasses};
        const HeldWhileRead held(m_beingRead, beingRead);
        const HRESULT populated = PopulateBindingClasses(component.get());
        if (SUCCEEDED(populated)) result = populated;
    }
    InsertComponent(std::move(component));
    if (read.fileNameCompleted) WriteRegistrationFile();
    return result;
}

// --- Expert registration -----------------------------------------------------
// The section of an expert holds its braced identifier, the bare name of its
// file (the reader completes it with the system directory), a resource
// expert's "PnP", and the binding classes read for its file at construction,
// when there are any.  A registered component of the same identifier is
// refreshed at once; an expert not yet registered enters the registry the
// next time a registrar reads the file.

HRESULT CvksLinuxRegistrar::RegisterResourceExpert(_vksComponent2* record) {
    return RegisterExpert(record, true);
}

HRESULT CvksLinuxRegistrar::RegisterObjectExpert(_vksComponent2* record) {
    return RegisterExpert(record, false);
}

HRESULT CvksLinuxRegistrar::RegisterExpert(_vksComponent2* record, bool resourceExpert) {
    IniHandle* document = Document().handle();
    const NarrowString section(record->name);
    const char* s = section.c_str();

    char identifier[zq::vyn::k_GuidTextLength + 1];
    zq::vyn::formatGuidText(record->identifier, identifier);
    const WideString bareFileName = zq::vyn::osdep::path::fileName(WideString(record->fileName));

    layout::setString(document, layout::k_ComponentsSection, s, s);
    layout::setString(document, s, layout::k_IdentifierKey, identifier);
    layout::setString(document, s, layout::k_FileNameKey, NarrowString(bareFileName).c_str());
    if (resourceExpert) {
        layout::setString(document, s, layout::k_PnPKey,
                          NarrowString(record->detail.resource.pnp).c_str());
    }
    if (record->fileName != nullptr) {
        const BindingClassStore& store = BindingClasses();
        const int32_t file = store.findFile(
            record->fileName,
            static_cast<uint32_t>(std::char_traits<WCHAR>::length(record->fileName)));
        const GUID* classes = nullptr;
        uint32_t count = 0;
        if (store.groupOf(file, record->identifier, classes, count)) {
            layout::setString(document, s, k_BindingClassesKey,
                              bindingClassGroupText(record->identifier, classes, count).c_str());
        }
    }
    Document().write();

    WithComponent(record->identifier, [&](CvksComponent& registered) {
        replaceString(registered, registered.name, record->name);
        replaceString(registered, registered.fileName,
                      record->fileName != nullptr ? bareFileName.c_str() : nullptr);
        // Only a registered resource expert has a pnp of its own; the detail
        // of any other kind is not a string.
        if (resourceExpert && registered.type == vksResourceExpert) {
            replaceString(registered, registered.detail.resource.pnp, record->detail.resource.pnp);
        }
    });
    return S_OK;
}

// --- Binding classes (binding_class_store.h) ---------------------------------
// The binding classes of a component file are read once, for the first
// expert of that file, as the "BINDING_CLASSES" values of every section that
// names the file, joined with ":".  A file whose text cannot be read is
// asked again for its next expert, since nothing is cached for it.
//
// The values come from the document the registrar holds, through the index
// of its component files, so that a construction pays for each file only
// what that file's sections cost.  A file of the previous installation is
// described by that installation's registration file, which is asked afresh.

int32_t CvksLinuxRegistrar::ReadBindingClasses(const WCHAR* fileName, uint32_t length) {
    const std::unique_ptr<char[]> narrow(
        zq::vyn::osdep::WideToAnsi(fileName, zq::vyn::osdep::k_DefaultLocale));
    if (strstr(narrow.get(), layout::k_PreviousInstallationMarker) != nullptr) {
        const std::string text = previousInstallationText(fileName);
        if (text.empty()) return BindingClassStore::k_NoFile;
        return BindingClasses().addFile(fileName, length, text.c_str(),
                                        static_cast<uint32_t>(text.size()));
    }
    // Parsed where it was collected, without a copy of the text.  When the
    // only section that names the file is the one being read, its text is
    // the one its reader read, and no walk reads it again.
    layout::CollectedText collected(layout::k_BindingClassesTextLimit);
    const layout::ComponentFileIndex& files = ComponentFiles();
    const int32_t only = m_beingRead != nullptr ? files.onlyCandidate(narrow.get()) : 0;
    const char* onlyName = nullptr;
    if (only > 0 &&
        IniGetEntryName(Document().handle(), layout::k_ComponentsSection, only, &onlyName) == 1 &&
        strcmp(onlyName, m_beingRead->name) == 0) {
        collected.add(layout::k_BindingClassGroupSeparator, m_beingRead->bindingClasses->c_str());
    } else {
        files.collect(layout::k_BindingClassGroupSeparator, narrow.get(), k_BindingClassesKey,
                      collected);
    }
    if (collected.empty()) return BindingClassStore::k_NoFile;
    return BindingClasses().addFile(fileName, length, collected.text().c_str(),
                                    static_cast<uint32_t>(collected.text().size()));
}

HRESULT CvksLinuxRegistrar::PopulateBindingClasses(_vksComponent2* record) {
    if (record == nullptr || record->fileName == nullptr) return E_FAIL;
    const WCHAR* fileName = record->fileName;
    const uint32_t length = static_cast<uint32_t>(std::char_traits<WCHAR>::length(fileName));
    int32_t file = BindingClasses().findFile(fileName, length);
    if (file == BindingClassStore::k_NoFile) {
        file = ReadBindingClasses(fileName, length);
        if (file == BindingClassStore::k_NoFile) return E_FAIL;
    }
    BindingClasses().recordServed(file, record->identifier, record->type);
    return S_OK;
}
