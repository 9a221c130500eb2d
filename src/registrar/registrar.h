// The in-memory registrar: the registry of components behind IvksRegistrar2,
// its reference count and its lock.  Derived registrars add the scanning
// hook (Scan), the snapshot path and whatever keeps the registry in step with
// their storage; they reach the registry only through the protected calls
// below, each of which takes the lock itself.
#ifndef VKSUTILS_REGISTRAR_REGISTRAR_H
#define VKSUTILS_REGISTRAR_REGISTRAR_H

#include <stddef.h>

#include <memory>

#include "foundation/guid_order.h"
#include "foundation/osdep/atomic_int32.h"
#include "foundation/osdep/mutex.h"
#include "registrar/component.h"
#include "registrar/registry.h"
#include "vksutils/vksregistrar.h"

class CvksRegistrar : public IvksRegistrar2 {
public:
    // The names of the component types.  A text names a type only when it
    // equals one of these exactly, letter case included.
    static constexpr WCHAR DataDictionariesKey[] = u"Data Dictionaries";
    static constexpr WCHAR ObjectExpertsKey[] = u"Object Experts";
    static constexpr WCHAR ResourceExpertsKey[] = u"Resource Experts";
    static constexpr WCHAR ProvidersKey[] = u"UI Providers";

    // The type a text names, or 0 for any other text (null included).
    static _vksComponentType ComponentTypeFromText(const WCHAR* text) noexcept;
    // The text of a type, or null for a type other than the four.
    static const WCHAR* ComponentTypeToText(_vksComponentType type) noexcept;

    // Count 0, an empty registry and a new lock; raises std::bad_alloc when
    // the system has no lock to give.
    CvksRegistrar();

    // IUnknown: IUnknown, IvksRegistrar2 and IvksRegistrar all answer this
    // object.  The count changes atomically; the Release that brings it to 0
    // destroys the object.  References kept by KeepReference are out of
    // callers' reach: a Release that would take one of them changes nothing,
    // answers the count as it stands and writes one error line.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Makes one reference the caller already holds a kept one, which no
    // Release takes: the holder (the module, for the registrar it shares)
    // means the object to outlive every caller's counting, a caller that
    // releases once too often included.  A kept reference is never given
    // back, so an object with one is never destroyed.
    void KeepReference() noexcept;

    // Settings this registrar does not keep: E_NOTIMPL, nothing changed.
    HRESULT GetConfigurationPath(WCHAR** path) override;
    HRESULT SetConfigurationPath(const WCHAR* path) override;
    HRESULT GetSDKPath(WCHAR** path) override;
    HRESULT SetSDKPath(const WCHAR* path) override;
    HRESULT GetSchemaVersion(ULONG* version) override;
    HRESULT SetSchemaVersion(ULONG version) override;

    // Registers a deep copy of the record, replacing (and destroying) a
    // component of the same identifier.  E_POINTER for a null record, name or
    // fileName or a GUID_NULL identifier; a failure of Scan; E_OUTOFMEMORY,
    // with the registry as it was.
    HRESULT RegisterComponent(_vksComponent2* record) override;
    // S_OK also when nothing has the identifier; a failure of Scan.
    HRESULT UnregisterComponent(GUID identifier) override;
    // A deep copy of the registered record, made under the lock.  E_POINTER
    // for a null record; a failure of Scan; E_INVALIDARG, the record
    // untouched, when nothing has the identifier; E_OUTOFMEMORY, the record
    // owning no strings.
    HRESULT GetComponent(GUID identifier, _vksComponent2* record) override;
    // An enumerator over the components of one type, on a snapshot of the
    // identifiers registered now.  E_POINTER; a failure of Scan;
    // E_OUTOFMEMORY.
    HRESULT EnumComponents(_vksComponentType type, IvksEnumComponent** enumerator) override;

    HRESULT GetStorageServerCacheSize(ULONG* size) override;
    HRESULT SetStorageServerCacheSize(ULONG size) override;
    HRESULT GetStorageClientCacheSize(ULONG* size) override;
    HRESULT SetStorageClientCacheSize(ULONG size) override;

    // GetSnapshotPath and SetSnapshotPath are left to derived classes.

    // Destroys every registered component under the lock, then the lock.
    virtual ~CvksRegistrar();

    // Brings the registry up to date before it is read or changed; called
    // without the lock.  A failure stops the operation that called it.
    virtual HRESULT Scan() = 0;

    // The enumerator's lookup: calls Scan, then copies the component with the
    // identifier into record under the lock, when there is one of the type.
    // S_OK when copied; S_FALSE when there is none of that identifier and
    // type; a failure of Scan; E_OUTOFMEMORY, the record owning no strings.
    HRESULT CopyComponentOfType(const GUID& identifier, _vksComponentType type,
                                _vksComponent2* record);
    // The same, for a caller that walks the identifiers in ascending order:
    // *position is where the walk expects this identifier in the registry, a
    // number the registry gives (start with 0), and is moved past it.  A
    // stale position (the registry changed meanwhile) only costs a search.
    HRESULT CopyComponentOfType(const GUID& identifier, _vksComponentType type,
                                _vksComponent2* record, size_t* position);

    CvksRegistrar(const CvksRegistrar&) = delete;
    CvksRegistrar& operator=(const CvksRegistrar&) = delete;

protected:
    // Stores the component under its identifier, destroying one registered
    // there before.  Raises std::bad_alloc when the registry cannot grow: the
    // component is destroyed then and the registry is as it was.
    void InsertComponent(std::unique_ptr<CvksComponent> component);

    // Removes and destroys the component with the identifier, if any.
    void RemoveComponent(const GUID& identifier) noexcept;

    // Calls visit(CvksComponent&) on the registered component with the
    // identifier, under the lock, and answers true; false when there is none.
    template <typename Visit>
    bool WithComponent(const GUID& identifier, Visit&& visit) {
        zq::vyn::osdep::MutexHolder hold(m_lock);
        CvksComponent* found = m_registry.find(identifier);
        if (found == nullptr) return false;
        visit(*found);
        return true;
    }

    // Calls visit(CvksComponent&) on every registered component in identifier
    // order, under the lock.  visit must not insert or remove components.
    template <typename Visit>
    void ForEachComponent(Visit&& visit) {
        zq::vyn::osdep::MutexHolder hold(m_lock);
        m_registry.forEach([&](const RegistryKey&, CvksComponent& component) { visit(component); });
    }

    // Makes an enumerator over the components of one type, as EnumComponents
    // does after its Scan: stores null in *enumerator first (which must not be
    // null), then S_OK or E_OUTOFMEMORY.
    HRESULT MakeEnumerator(_vksComponentType type, IvksEnumComponent** enumerator);

    // The registrar's recursive lock, for derived classes whose own state it
    // guards as well (their document, their file).
    zq::vyn::osdep::Mutex& RegistrarLock() noexcept { return m_lock; }

private:
    zq::vyn::osdep::AtomicInt32 m_refCount;
    // How many of the m_refCount references are kept ones: the count never
    // falls below it.
    zq::vyn::osdep::AtomicInt32 m_keptReferences;
    // m_lock guards m_registry: every read and change of it, every copy of a
    // registered record, the walk of a snapshot and the final destruction.
    zq::vyn::osdep::Mutex m_lock;
    // One entry per identifier in the identifier order of
    // foundation/guid_order.h, which is also the order of enumeration.
    CvksRegistry m_registry;
};

#endif  // VKSUTILS_REGISTRAR_REGISTRAR_H
