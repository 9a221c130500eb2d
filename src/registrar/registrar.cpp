// CvksRegistrar: the registry, its locks and the reference count.

#include "registrar/registrar.h"

#include <new>
#include <utility>
#include <vector>

#include "frame/entry_frame.h"
#include "frame/trace.h"
#include "registrar/component_record.h"
#include "registrar/enum_component_registrar.h"
#include "vksutils/vksguids.h"


namespace {

constexpr char k_KeptReferenceReleased[] =
    "Release of the shared registrar refused: only the module's own reference is left, "
    "so a caller released it once more than it was given";

bool isNullGuid(const GUID& guid) {
    static constexpr GUID k_Null = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    return guid == k_Null;
}

bool sameText(const WCHAR* a, const WCHAR* b) noexcept {
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

}  // namespace

// The names of the component types.

_vksComponentType CvksRegistrar::ComponentTypeFromText(const WCHAR* text) noexcept {
    if (text == nullptr) return static_cast<_vksComponentType>(0);
    if (sameText(text, DataDictionariesKey)) return vksDataDictionary;
    if (sameText(text, ObjectExpertsKey)) return vksObjectExpert;
    if (sameText(text, ResourceExpertsKey)) return vksResourceExpert;
    if (sameText(text, ProvidersKey)) return vksUIProvider;
    return static_cast<_vksComponentType>(0);
}

const WCHAR* CvksRegistrar::ComponentTypeToText(_vksComponentType type) noexcept {
    switch (type) {
        case vksDataDictionary:
            return DataDictionariesKey;
        case vksObjectExpert:
            return ObjectExpertsKey;
        case vksResourceExpert:
            return ResourceExpertsKey;
        case vksUIProvider:
            return ProvidersKey;
        default:
            return nullptr;
    }
}

CvksRegistrar::CvksRegistrar() : m_refCount(0), m_keptReferences(0) {}

CvksRegistrar::~CvksRegistrar() {
    // The components go as a change of the registry, so that a lookup still
    // running on another thread (which could only be a fault of the
    // caller's counting) never sees a half-destroyed entry.
    const RegistryChange hold(*this);
    m_registry.clear();
}

CvksRegistrar::RegistryRead::RegistryRead(CvksRegistrar& registrar)
    : m_shared(nullptr), m_counter(0) {
    if (registrar.m_lock.isLockedByCurrentTask()) return;
    m_counter = registrar.m_readers.lockShared();
    m_shared = &registrar.m_readers;
}

CvksRegistrar::RegistryRead::~RegistryRead() {
    if (m_shared != nullptr) m_shared->unlockShared(m_counter);
}

CvksRegistrar::RegistryChange::RegistryChange(CvksRegistrar& registrar)
    : m_registrar(registrar), m_hold(registrar.m_lock) {
    // Counted only once taken, so that a lock that could not be taken is
    // never given back.
    if (m_registrar.m_changes == 0) m_registrar.m_readers.lockExclusive();
    ++m_registrar.m_changes;
}

CvksRegistrar::RegistryChange::~RegistryChange() {
    if (--m_registrar.m_changes == 0) m_registrar.m_readers.unlockExclusive();
}

HRESULT CvksRegistrar::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IvksRegistrar2 || iid == IID_IvksRegistrar) {
        AddRef();
        *object = static_cast<IvksRegistrar2*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CvksRegistrar::AddRef() { return static_cast<ULONG>(m_refCount.increment()); }

// The count is lowered only from a value above the kept references, in one
// compare-and-swap, so that two tasks releasing at once can never both pass
// the check and take a kept reference between them.
ULONG CvksRegistrar::Release() {
    int32_t count = m_refCount.load();
    for (;;) {
        if (count <= m_keptReferences.load() && count > 0) {
            VKS_TRACE(TRACE_ERROR, k_KeptReferenceReleased);
            return static_cast<ULONG>(count);
        }
        const int32_t found = m_refCount.compareAndSwap(count, count - 1);
        if (found == count) break;
        count = found;
    }
    if (count - 1 == 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(count - 1);
}

void CvksRegistrar::KeepReference() noexcept { m_keptReferences.increment(); }

HRESULT CvksRegistrar::GetConfigurationPath(WCHAR**) { return E_NOTIMPL; }
HRESULT CvksRegistrar::SetConfigurationPath(const WCHAR*) { return E_NOTIMPL; }
HRESULT CvksRegistrar::GetSDKPath(WCHAR**) { return E_NOTIMPL; }
HRESULT CvksRegistrar::SetSDKPath(const WCHAR*) { return E_NOTIMPL; }
HRESULT CvksRegistrar::GetSchemaVersion(ULONG*) { return E_NOTIMPL; }
HRESULT CvksRegistrar::SetSchemaVersion(ULONG) { return E_NOTIMPL; }
HRESULT CvksRegistrar::GetStorageServerCacheSize(ULONG*) { return E_NOTIMPL; }
HRESULT CvksRegistrar::SetStorageServerCacheSize(ULONG) { return E_NOTIMPL; }
HRESULT CvksRegistrar::GetStorageClientCacheSize(ULONG*) { return E_NOTIMPL; }
HRESULT CvksRegistrar::SetStorageClientCacheSize(ULONG) { return E_NOTIMPL; }

HRESULT CvksRegistrar::RegisterComponent(_vksComponent2* record) {
    return vksGuarded([&]() -> HRESULT {
        if (record == nullptr || record->name == nullptr || record->fileName == nullptr ||
            isNullGuid(record->identifier)) {
            return E_POINTER;
        }
        const HRESULT scanned = Scan();
        if (FAILED(scanned)) return scanned;
        // The copy is made before the lock is taken: the heap is the slow
        // part, and the registry changes only in InsertComponent.
        std::unique_ptr<CvksComponent> component = CvksComponent::Copy(*record);
        InsertComponent(std::move(component));
        return S_OK;
    });
}

HRESULT CvksRegistrar::UnregisterComponent(GUID identifier) {
    return vksGuarded([&]() -> HRESULT {
        const HRESULT scanned = Scan();
        if (FAILED(scanned)) return scanned;
        RemoveComponent(identifier);
        return S_OK;
    });
}

HRESULT CvksRegistrar::GetComponent(GUID identifier, _vksComponent2* record) {
    return vksGuarded([&]() -> HRESULT {
        if (record == nullptr) return E_POINTER;
        const HRESULT scanned = Scan();
        if (FAILED(scanned)) return scanned;
        HRESULT copied = E_INVALIDARG;
        LookUpComponent(identifier, [&](const CvksComponent& component) {
            copied = CopyComponentRecord(record, &component);
        });
        return copied;
    });
}

ULONG CvksRegistrar::CopyComponentsOfType(const GUID* identifiers, size_t size, size_t* cursor,
                                          _vksComponentType type, ULONG count,
                                          _vksComponent2* records, size_t* position) {
    const HRESULT scanned = vksGuarded([&]() -> HRESULT { return Scan(); });
    if (FAILED(scanned)) {
        ++*cursor;
        return 0;
    }
    // Nothing below allocates but the copies, which answer rather than
    // raise.
    ULONG filled = 0;
    const RegistryRead hold(*this);
    while (filled < count && *cursor < size) {
        const CvksComponent* found = m_registry.find(identifiers[(*cursor)++], position);
        if (found == nullptr || found->type != type) continue;
        if (CopyComponentRecord(&records[filled], found) == S_OK) ++filled;
    }
    return filled;
}

HRESULT CvksRegistrar::EnumComponents(_vksComponentType type, IvksEnumComponent** enumerator) {
    return vksGuarded([&]() -> HRESULT {
        if (enumerator == nullptr) return E_POINTER;
        *enumerator = nullptr;
        const HRESULT scanned = Scan();
        if (FAILED(scanned)) return scanned;
        return MakeEnumerator(type, enumerator);
    });
}

HRESULT CvksRegistrar::MakeEnumerator(_vksComponentType type, IvksEnumComponent** enumerator) {
    return vksGuarded([&]() -> HRESULT {
        *enumerator = nullptr;
        // Only the identifiers of the type asked: the others would be passed
        // over by every batch.
        std::vector<GUID> snapshot;
        {
            const RegistryRead hold(*this);
            m_registry.forEach([&](const RegistryKey& key, const CvksComponent& component) {
                if (component.type == type) snapshot.push_back(identifierOf(key));
            });
        }
        CvksEnumComponentRegistrar* made =
            new CvksEnumComponentRegistrar(this, type, std::move(snapshot));
        return made->QueryInterface(IID_IvksEnumComponent, reinterpret_cast<void**>(enumerator));
    });
}

void CvksRegistrar::InsertComponent(std::unique_ptr<CvksComponent> component) {
    // The one that is replaced is destroyed when `component` goes, after the
    // lock is given back: nobody can reach it any more, and its strings go
    // back to the heap outside the lock.  When the registry finds no room for
    // a new identifier it is left as it was and raises; the new component is
    // still owned by `component` then, and goes with it.
    const RegistryChange hold(*this);
    m_registry.insert(component);
}

void CvksRegistrar::RemoveComponent(const GUID& identifier) noexcept {
    std::unique_ptr<CvksComponent> removed;
    const RegistryChange hold(*this);
    removed = m_registry.remove(identifier);
}
