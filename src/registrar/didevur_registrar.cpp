#include "registrar/didevur_registrar.h"

#include <string.h>

#include <new>
#include <vector>

#include "foundation/guid_order.h"
#include "frame/entry_frame.h"
#include "frame/trace.h"
#include "frame/wide_result.h"
#include "ini/ini_section_handle.h"
#include "registrar/component.h"
#include "registrar/component_record.h"
#include "registrar/kept_texts.h"
#include "registrar/previous_dictionaries.h"
#include "registration/component_name_rule.h"
#include "registration/component_section.h"
#include "registration/deleted_components.h"
#include "registration/document_sets.h"
#include "registration/fragment_flags.h"
#include "registration/product_merge.h"
#include "registration/registration_defaults.h"
#include "registration/registration_layout.h"
#include "registration/registration_steps.h"
#include "registration/store_settings.h"
#include "vksutils/vksutils.h"

using zq::vyn::NarrowString;
using zq::vyn::WideString;
using zq::vyn::osdep::MutexHolder;
namespace layout = vks_registration;

namespace {

constexpr char k_PortcfgRemoveMessage[] =
    "Error: Portcfg options specified for didevur registrar remove previous dictionaries.";

// Replaces an owned string of a component by a copy made beforehand.  A name
// that its component keeps for good is never released.
void replaceString(CvksComponent& component, WCHAR*& field, WCHAR* copy, bool keep) {
    if (keep) {
        KeepTextForGood(field);
    } else {
        component.ReleaseString(field);
    }
    field = copy;
}

// The merge's steps, answered by the registrar's virtual operations: the
// one seam through which the merge reaches the registrar.
class RegistrarSteps : public layout::RegistrationSteps {
public:
    explicit RegistrarSteps(CvksDidevurRegistrar& registrar, layout::RegistrationDocument& document)
        : m_registrar(registrar), m_document(document) {}

    HRESULT hasDDChanged(IniHandle*& product, WCHAR* section, bool& changed) override {
        return m_registrar.HasDDChanged(product, section, changed);
    }
    HRESULT removeDeletedComponents() override { return m_registrar.RemoveDeletedComponents(); }
    void removeComponentsIfFileDoesNotExist(char* name, char* productPath, layout::KeyList& removal,
                                            int32_t first, int32_t last) override {
        m_registrar.RemoveComponentsIfFileDoesNotExist(name, productPath, removal, first, last);
    }
    void writeRegistrationFile() override { m_document.write(); }

private:
    CvksDidevurRegistrar& m_registrar;
    layout::RegistrationDocument& m_document;
};

}  // namespace

// --- Construction ------------------------------------------------------------

CvksDidevurRegistrar::CvksDidevurRegistrar(const WCHAR* path)
    : m_path(path), m_document(std::make_unique<layout::RegistrationDocument>(m_path)) {}

CvksDidevurRegistrar::~CvksDidevurRegistrar() = default;

void CvksDidevurRegistrar::Initialise() {
    MutexHolder hold(RegistrarLock());
    // Every write asked for from here on is one write at the end.
    layout::HeldWrites held(*m_document);
    if (m_document->read() < 0) ApplyDefaults();
    UpdateRegistrationFile();
    // The merge's sets are over, and nothing holds a text of the document.
    IniCompact(m_document->handle());

    // The keys are taken first: reading a component may change the document.
    // They lie one behind the other in one block as the document holds them,
    // each ending in a 0 byte, rather than in a wide string of their own
    // each: the block is live while the registry fills, when the heap holds
    // the most.  Each is widened only when its component is read.
    {
        std::vector<char> names;
        std::vector<uint32_t> starts;
        const IniSectionHandle components =
            IniFindSectionHandle(m_document->handle(), layout::k_ComponentsSection);
        const int32_t count = IniSectionGetNumEntries(components);
        starts.reserve(count > 0 ? static_cast<size_t>(count) : 0);
        for (int32_t position = 1; position <= count; ++position) {
            const char* key = nullptr;
            if (IniSectionGetEntryName(components, position, &key) == 1) {
                starts.push_back(static_cast<uint32_t>(names.size()));
                names.insert(names.end(), key, key + strlen(key) + 1);
            }
        }
        names.shrink_to_fit();
        m_readingComponents = true;
        for (const uint32_t start : starts) {
            WideString name(names.data() + start);
            ReadComponent(name.begin());
        }
        m_readingComponents = false;
        m_componentFiles.reset();
    }
    // Sealed once the blocks of the reading are given back, so that its
    // copies of the store's blocks take their room rather than new room.
    m_bindingClasses.seal();
    held.release();
}

// The defaults a registration file is given when it cannot be read
// (registration_defaults.h).  They reach the file in one write: were each
// written as it is set, a process that died between two of them would leave
// a readable file without the rest, and since only an unreadable file gets
// defaults, the store's dictionary would never be registered.  Construction,
// the one caller, holds the writes of the document back until it ends.
// Nothing but an exhausted heap fails the sets, and it ends the
// construction; the next one finds no file and gives the defaults afresh.
void CvksDidevurRegistrar::ApplyDefaults() {
    layout::applyRegistrationDefaults(Document().handle());
    WriteRegistrationFile();
}

void CvksDidevurRegistrar::WriteRegistrationFile() { m_document->write(); }

const layout::ComponentFileIndex& CvksDidevurRegistrar::ComponentFiles() {
    // Outside construction the document may have changed since the last
    // call: the index is made afresh.
    if (!m_componentFiles || !m_readingComponents) {
        m_componentFiles = std::make_unique<layout::ComponentFileIndex>(m_document->handle());
    }
    return *m_componentFiles;
}

// --- IUnknown ----------------------------------------------------------------

HRESULT CvksDidevurRegistrar::QueryInterface(REFIID iid, void** object) {
    return vksGuarded([&]() -> HRESULT {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown || iid == IID_IvksRegistrar2 || iid == IID_IvksRegistrar) {
            *object = static_cast<IvksRegistrar2*>(this);
        } else if (iid == IID_IvksDidevurRegistrarEx) {
            *object = static_cast<IvksDidevurRegistrarEx*>(this);
        } else if (iid == IID_IvksDynamicRegistrar) {
            *object = static_cast<IvksDynamicRegistrar*>(this);
        } else if (iid == IID_IvksDowngradeRegistrar) {
            *object = static_cast<IvksDowngradeRegistrar*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    });
}

ULONG CvksDidevurRegistrar::AddRef() { return CvksRegistrar::AddRef(); }

ULONG CvksDidevurRegistrar::Release() { return CvksRegistrar::Release(); }

// --- The settings of section "ZUL" (store_settings.h) -----------------------
// Setters write the file whole after a change; a write that fails is traced
// and the setter still answers S_OK, with the document holding the new value.

HRESULT CvksDidevurRegistrar::GetConfigurationPath(WCHAR** path) {
    return vksGuarded([&]() -> HRESULT {
        if (path == nullptr) return E_POINTER;
        *path = nullptr;
        WideString answer;
        {
            MutexHolder hold(RegistrarLock());
            answer = layout::configurationPathOf(Document().handle());
        }
        *path = zq::vyn::newWideText(answer.c_str(), answer.size());
        return *path != nullptr ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT CvksDidevurRegistrar::SetConfigurationPath(const WCHAR* path) {
    return vksGuarded([&]() -> HRESULT {
        if (path == nullptr) return E_POINTER;
        const NarrowString wanted(path);
        MutexHolder hold(RegistrarLock());
        if (layout::storeConfigurationPath(Document().handle(), wanted)) WriteRegistrationFile();
        return S_OK;
    });
}

HRESULT CvksDidevurRegistrar::GetSchemaVersion(ULONG* version) {
    return GetStoreNumber(layout::k_SchemaVersionKey, 0, version);
}

HRESULT CvksDidevurRegistrar::SetSchemaVersion(ULONG version) {
    return vksGuarded([&]() -> HRESULT {
        MutexHolder hold(RegistrarLock());
        if (layout::storeNumberUnlessEqual(Document().handle(), layout::k_SchemaVersionKey,
                                           version)) {
            WriteRegistrationFile();
        }
        return S_OK;
    });
}

HRESULT CvksDidevurRegistrar::GetStorageServerCacheSize(ULONG* size) {
    return GetStoreNumber(layout::k_CacheSizeKey, layout::k_DefaultCacheSize, size);
}

HRESULT CvksDidevurRegistrar::SetStorageServerCacheSize(ULONG size) {
    return vksGuarded([&]() -> HRESULT {
        MutexHolder hold(RegistrarLock());
        layout::storeNumber(Document().handle(), layout::k_CacheSizeKey, size);
        WriteRegistrationFile();
        return S_OK;
    });
}

HRESULT CvksDidevurRegistrar::GetStoreNumber(const char* key, uint32_t fallback, ULONG* value) {
    return vksGuarded([&]() -> HRESULT {
        if (value == nullptr) return E_POINTER;
        MutexHolder hold(RegistrarLock());
        *value = layout::storeNumberOf(Document().handle(), key, fallback);
        return S_OK;
    });
}

HRESULT CvksDidevurRegistrar::GetSDKPath(WCHAR** /*path*/) { return E_FAIL; }
HRESULT CvksDidevurRegistrar::SetSDKPath(const WCHAR* /*path*/) { return E_FAIL; }
HRESULT CvksDidevurRegistrar::GetStorageClientCacheSize(ULONG* /*size*/) { return E_FAIL; }
HRESULT CvksDidevurRegistrar::SetStorageClientCacheSize(ULONG /*size*/) { return E_FAIL; }
HRESULT CvksDidevurRegistrar::GetSnapshotPath(WCHAR** /*path*/) { return E_FAIL; }
HRESULT CvksDidevurRegistrar::SetSnapshotPath(const WCHAR* /*path*/) { return E_FAIL; }

// --- Components --------------------------------------------------------------

HRESULT CvksDidevurRegistrar::Scan() { return S_OK; }

// A name the registration file cannot hold (component_name_rule.h) is
// refused with E_INVALIDARG before anything is written: written, it would
// come back as another name, or break the entries behind it, the store's
// own dictionary among them.
HRESULT CvksDidevurRegistrar::RegisterComponent(_vksComponent2* record) {
    return vksGuarded([&]() -> HRESULT {
        if (record == nullptr) return E_POINTER;
        const bool registrable = record->type == vksDataDictionary ||
                                 record->type == vksObjectExpert ||
                                 record->type == vksResourceExpert;
        if (registrable) {
            // A record without a name is refused as a dictionary's always was.
            if (record->name == nullptr) return E_POINTER;
            if (!layout::isRegistrableComponentName(NarrowString(record->name).c_str())) {
                return E_INVALIDARG;
            }
        }
        MutexHolder hold(RegistrarLock());
        switch (record->type) {
            case vksDataDictionary:
                return RegisterDataDictionary(record);
            case vksObjectExpert:
                return RegisterObjectExpert(record);
            case vksResourceExpert:
                return RegisterResourceExpert(record);
            default:
                return E_FAIL;
        }
    });
}

HRESULT CvksDidevurRegistrar::UnregisterComponent(GUID /*identifier*/) { return E_FAIL; }

HRESULT CvksDidevurRegistrar::GetComponent(GUID identifier, _vksComponent2* record) {
    return vksGuarded([&]() -> HRESULT {
        if (record == nullptr) return E_POINTER;
        HRESULT result = E_INVALIDARG;
        LookUpComponent(identifier, [&](const CvksComponent& component) {
            result = Duplicate(record, &component);
        });
        return result;
    });
}

HRESULT CvksDidevurRegistrar::EnumComponents(_vksComponentType type,
                                             IvksEnumComponent** enumerator) {
    return vksGuarded([&]() -> HRESULT {
        if (enumerator == nullptr) return E_POINTER;
        return MakeEnumerator(type, enumerator);
    });
}

HRESULT CvksDidevurRegistrar::Duplicate(_vksComponent2* destination, const _vksComponent2* source) {
    return CopyComponentRecord(destination, source);
}

// Recording a data dictionary: its section in the registration file, its
// entry in "ZULComponents", the file written, and the registered record of
// the same identifier brought up to date.  A dictionary that is not
// registered yet joins the registry only when its section is next read.
HRESULT CvksDidevurRegistrar::RegisterDataDictionary(_vksComponent2* record) {
    if (record == nullptr || record->name == nullptr) return E_POINTER;
    const NarrowString name(record->name);
    const NarrowString fileName(record->fileName);
    const NarrowString prefix(record->detail.dictionary.prefix);
    const _vksDataDictionaryDetail& detail = record->detail.dictionary;
    layout::DictionarySection dictionary;
    dictionary.name = name.c_str();
    dictionary.identifier = record->identifier;
    dictionary.fileName = fileName.c_str();
    dictionary.schemaVersion = detail.schemaVersion;
    dictionary.fragmentRegistered = detail.fragmentRegistered;
    dictionary.lastInstalledSchemaVersion = detail.lastInstalledSchemaVersion;
    dictionary.prefix = prefix.c_str();
    layout::writeDictionarySection(Document().handle(), dictionary);
    WriteRegistrationFile();
    UpdateRegisteredDictionary(*record);
    return S_OK;
}

// Under the registrar's lock.  The copies are made before anything is
// replaced, so that an exhausted heap leaves the registered record whole.
void CvksDidevurRegistrar::UpdateRegisteredDictionary(const _vksComponent2& record) {
    WithComponent(record.identifier, [&](CvksComponent& component) {
        WCHAR* name = CopyComponentString(record.name);
        WCHAR* fileName = CopyComponentString(record.fileName);
        WCHAR* prefix = CopyComponentString(record.detail.dictionary.prefix);
        if ((record.name != nullptr && name == nullptr) ||
            (record.fileName != nullptr && fileName == nullptr) ||
            (record.detail.dictionary.prefix != nullptr && prefix == nullptr)) {
            vksFree(name);
            vksFree(fileName);
            vksFree(prefix);
            throw std::bad_alloc();
        }
        const bool keepsName = CvksComponent::KeepsName(component.name);
        replaceString(component, component.name, name, keepsName);
        replaceString(component, component.fileName, fileName, false);
        _vksDataDictionaryDetail& detail = component.detail.dictionary;
        if (component.type == vksDataDictionary) {
            replaceString(component, detail.prefix, prefix, false);
        } else {
            // A component of another type owns no prefix; it is given one
            // only as a dictionary.
            vksFree(prefix);
        }
        if (component.type == vksDataDictionary) {
            detail.schemaVersion = record.detail.dictionary.schemaVersion;
            detail.fragmentRegistered = record.detail.dictionary.fragmentRegistered;
            detail.lastInstalledSchemaVersion = record.detail.dictionary.lastInstalledSchemaVersion;
        }
    });
}

// The component-file reader and expert registration belong to the derived
// registrar of the platform.
HRESULT CvksDidevurRegistrar::RegisterResourceExpert(_vksComponent2* /*record*/) { return S_OK; }
HRESULT CvksDidevurRegistrar::RegisterObjectExpert(_vksComponent2* /*record*/) { return S_OK; }
HRESULT CvksDidevurRegistrar::ReadComponent(WCHAR* /*name*/) { return S_OK; }
HRESULT CvksDidevurRegistrar::PopulateBindingClasses(_vksComponent2* /*record*/) { return S_OK; }

// --- The merge of product registration files (registration/product_merge.h) --
// The merge calls back through RegistrarSteps into the virtual operations
// below; their own forms are the plain steps over the document, those of
// DocumentSteps, except that the walk of deleted products' components hands
// each entry to the virtual RemoveComponentsIfFileDoesNotExist.

HRESULT CvksDidevurRegistrar::UpdateRegistrationFile() {
    RegistrarSteps steps(*this, Document());
    return layout::updateRegistrationFile(Document(), steps);
}

HRESULT CvksDidevurRegistrar::HasDDChanged(IniHandle*& product, WCHAR* section, bool& changed) {
    return layout::DocumentSteps(Document()).hasDDChanged(product, section, changed);
}

HRESULT CvksDidevurRegistrar::RemoveDeletedComponents() {
    RegistrarSteps steps(*this, Document());
    return layout::removeDeletedComponents(Document().handle(), steps);
}

void CvksDidevurRegistrar::RemoveComponentsIfFileDoesNotExist(char* name, char* productPath,
                                                              zq::vyn::Vector<WideString>& removal,
                                                              int first, int last) {
    layout::DocumentSteps(Document())
        .removeComponentsIfFileDoesNotExist(name, productPath, removal, first, last);
}

HRESULT CvksDidevurRegistrar::ResetDDUpdatedFlags() {
    return vksGuarded([&]() -> HRESULT {
        MutexHolder hold(RegistrarLock());
        if (!layout::resetFragmentFlags(Document().handle())) return S_OK;
        WriteRegistrationFile();
        ForEachComponent([](CvksComponent& component) {
            if (component.type == vksDataDictionary)
                component.detail.dictionary.fragmentRegistered = 0;
        });
        return S_OK;
    });
}

// --- Binding classes (binding_class_store.h) ---------------------------------

HRESULT CvksDidevurRegistrar::GetComponentsForBindingClass(_vksComponentType type,
                                                           GUID bindingClass, ULONG* count,
                                                           GUID** identifiers) {
    if (count == nullptr || identifiers == nullptr) return E_POINTER;
    *count = 0;
    *identifiers = nullptr;
    return BindingClasses().copyServing(type, bindingClass, count, identifiers);
}

// --- Previous dictionaries (previous_dictionaries.h) -------------------------
// They look at the disk anew on every call and touch neither the registry
// nor the registration document, so they take no lock.

HRESULT CvksDidevurRegistrar::GetPrevDictsLastFolder(PathList& list) {
    return vksGuarded([&]() -> HRESULT { return listPreviousDictionaries(list); });
}

HRESULT CvksDidevurRegistrar::GetPreviousDictionaries(const _vksStartupOptions* options,
                                                      ULONG* count, WCHAR*** paths) {
    (void)options;
    if (count == nullptr || paths == nullptr) return S_OK;
    return vksGuarded([&]() -> HRESULT {
        PathList list;
        const HRESULT listed = GetPrevDictsLastFolder(list);
        if (FAILED(listed)) return listed;
        return handOutPreviousDictionaries(list, listed, count, paths);
    });
}

// The previous dictionaries of a start with Portcfg options are not this
// registrar's to remove.
HRESULT CvksDidevurRegistrar::RemovePreviousDictionaries(const _vksStartupOptions* options) {
    if (options != nullptr && (options->flags & VKS_STARTUP_PORTCFG_OPTIONS) != 0) {
        VKS_TRACE(TRACE_ERROR, k_PortcfgRemoveMessage);
        return E_FAIL;
    }
    return vksGuarded([&]() -> HRESULT {
        PathList list;
        const HRESULT listed = GetPrevDictsLastFolder(list);
        if (FAILED(listed)) return listed;
        return removePreviousDictionaryFiles(list, listed);
    });
}
