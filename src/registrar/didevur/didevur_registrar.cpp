#include "registrar/didevur/didevur_registrar.h"

#include <vector>

#include "foundation/guid_order.h"
#include "frame/entry_frame.h"
#include "registrar/component_record.h"
#include "registrar/didevur/registration_layout.h"

using zq::vyn::NarrowString;
using zq::vyn::WideString;
using zq::vyn::osdep::MutexHolder;

// The document is built from m_path, so m_path has to stay declared before m_document in the
// class. Virtual calls made from here reach this class's own versions, even when a derived object
// is being built.
CvksDidevurRegistrar::CvksDidevurRegistrar(const WCHAR* path, bool initialise)
    : m_path(path),
      m_document(std::make_unique<vks_registration::RegistrationDocument>(m_path)) {
    if (initialise) Initialise();
}

CvksDidevurRegistrar::~CvksDidevurRegistrar() = default;

void CvksDidevurRegistrar::Initialise() {
    MutexHolder hold(RegistrarLock());
    // Every write asked for from here on is one write at the end.
    vks_registration::HeldWrites held(*m_document);
    if (m_document->read() < 0) ApplyDefaults();
    UpdateRegistrationFile();

    // The keys are taken first: reading a component may change the document.
    std::vector<WideString> names;
    IniHandle* handle = m_document->handle();
    const int32_t count = IniGetNumEntries(handle, vks_registration::k_ComponentsSection);
    for (int32_t position = 1; position <= count; ++position) {
        const char* key = nullptr;
        if (IniGetEntryName(handle, vks_registration::k_ComponentsSection, position, &key) == 1) {
            names.push_back(WideString(key));
        }
    }
    m_readingComponents = true;
    for (WideString& name : names) ReadComponent(name.begin());
    m_readingComponents = false;
    m_componentFiles.reset();
    held.release();
}

void CvksDidevurRegistrar::WriteRegistrationFile() {
    MutexHolder hold(RegistrarLock());
    m_document->write();
}

const vks_registration::ComponentFileIndex& CvksDidevurRegistrar::ComponentFiles() {
    // Outside construction the document may have changed since the last
    // call: the index is made afresh.
    if (!m_componentFiles || !m_readingComponents) {
        m_componentFiles =
            std::make_unique<vks_registration::ComponentFileIndex>(m_document->handle());
    }
    return *m_componentFiles;
}

HRESULT CvksDidevurRegistrar::QueryInterface(REFIID iid, void** object) {
    return vksGuarded([&]() -> HRESULT {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        // IUnknown is reachable through several bases, so one fixed cast is used: COM compares
        // IUnknown pointers to tell whether two interfaces belong to the same object.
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
        // Reached only on a match; the reference belongs to the caller, who gives it back with
        // Release.
        AddRef();
        return S_OK;
    });
}

ULONG CvksDidevurRegistrar::AddRef() { return CvksRegistrar::AddRef(); }

ULONG CvksDidevurRegistrar::Release() { return CvksRegistrar::Release(); }

HRESULT CvksDidevurRegistrar::GetSDKPath(WCHAR** /*path*/) { return E_FAIL; }
HRESULT CvksDidevurRegistrar::SetSDKPath(const WCHAR* /*path*/) { return E_FAIL; }
HRESULT CvksDidevurRegistrar::GetStorageClientCacheSize(ULONG* /*size*/) { return E_FAIL; }
HRESULT CvksDidevurRegistrar::SetStorageClientCacheSize(ULONG /*size*/) { return E_FAIL; }
HRESULT CvksDidevurRegistrar::GetSnapshotPath(WCHAR** /*path*/) { return E_FAIL; }
HRESULT CvksDidevurRegistrar::SetSnapshotPath(const WCHAR* /*path*/) { return E_FAIL; }
HRESULT CvksDidevurRegistrar::UnregisterComponent(GUID /*identifier*/) { return E_FAIL; }

HRESULT CvksDidevurRegistrar::Scan() { return S_OK; }

HRESULT CvksDidevurRegistrar::RegisterComponent(_vksComponent2* record) {
    return vksGuarded([&]() -> HRESULT {
        if (record == nullptr) return E_POINTER;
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

HRESULT CvksDidevurRegistrar::GetComponent(GUID identifier, _vksComponent2* record) {
    return vksGuarded([&]() -> HRESULT {
        if (record == nullptr) return E_POINTER;
        // This answer stands when no component has the identifier, because the callback then never
        // runs; otherwise the result of Duplicate replaces it, a failed copy included.
        HRESULT result = E_INVALIDARG;
        WithComponent(identifier,
                      [&](CvksComponent& component) { result = Duplicate(record, &component); });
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

HRESULT CvksDidevurRegistrar::Duplicate(_vksComponent2* destination,
                                        const _vksComponent2* source) {
    return CopyComponentRecord(destination, source);
}

// S_OK from these defaults does not mean that an expert was recorded or a component read.
HRESULT CvksDidevurRegistrar::RegisterResourceExpert(_vksComponent2* /*record*/) { return S_OK; }
HRESULT CvksDidevurRegistrar::RegisterObjectExpert(_vksComponent2* /*record*/) { return S_OK; }
HRESULT CvksDidevurRegistrar::ReadComponent(WCHAR* /*name*/) { return S_OK; }
HRESULT CvksDidevurRegistrar::PopulateBindingClasses(_vksComponent2* /*record*/) { return S_OK; }
