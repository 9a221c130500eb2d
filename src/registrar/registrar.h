// The in-memory registrar: the registry of components behind IvksRegistrar2,
// its reference count and its locks.  Derived registrars add the scanning
// hook (Scan), the snapshot path and whatever keeps the registry in step with
// their storage; they reach the registry only through the protected calls
// below, each of which takes the locks it needs itself.
//
// Two locks guard the registry.  Every change of it (an insertion, a
// removal, a change of a registered record in place, the final destruction)
// happens with the registrar's recursive lock held, and, for the moment of
// the change only, with the readers' lock held exclusively.  Every read (a
// lookup with the copy of the record found, the walk that makes an
// enumerator's snapshot, a batch of the enumerator) holds the readers' lock
// shared, so readers never wait for each other, nor for a writer that holds
// the recursive lock for work of its own (a derived registrar writing its
// file); they wait only while a registry change is made.  A task that holds
// the recursive lock reads without the readers' lock: no other task can
// change the registry then, and a writer's path that looks a component up
// does not wait for itself.
#ifndef VKSUTILS_REGISTRAR_REGISTRAR_H
#define VKSUTILS_REGISTRAR_REGISTRAR_H

#include <stddef.h>

#include <memory>

#include "foundation/guid_order.h"
#include "foundation/osdep/atomic_int32.h"
#include "foundation/osdep/mutex.h"
#include "foundation/osdep/reader_writer_lock.h"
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
    // A deep copy of the registered record, made while the registry is held
    // for reading.  E_POINTER for a null record; a failure of Scan;
    // E_INVALIDARG, the record untouched, when nothing has the identifier;
    // E_OUTOFMEMORY, the record owning no strings.
    HRESULT GetComponent(GUID identifier, _vksComponent2* record) override;
    // An enumerator over the components of one type, on a snapshot of the
    // identifiers of that type registered now.  E_POINTER; a failure of
    // Scan; E_OUTOFMEMORY.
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

    // The enumerator's batch.  Calls Scan; when it fails, passes over the
    // identifier at *cursor (as a lookup that could not scan) and answers 0.
    // Otherwise, holding the registry for reading once, walks
    // identifiers[*cursor] onwards, copying each component that is still
    // registered with the type into the next place of records, until count
    // places are filled or the identifiers run out; *cursor ends past the
    // last identifier looked at.  A component that is gone, of another type
    // now, or that cannot be copied for want of memory leaves its place to
    // the next.  *position is where the walk expects its next identifier in
    // the registry (a number the registry gives; start with 0); a stale one
    // only costs a search.  Answers how many places were filled.
    ULONG CopyComponentsOfType(const GUID* identifiers, size_t size, size_t* cursor,
                               _vksComponentType type, ULONG count, _vksComponent2* records,
                               size_t* position);

    CvksRegistrar(const CvksRegistrar&) = delete;
    CvksRegistrar& operator=(const CvksRegistrar&) = delete;

protected:
    // Stores the component under its identifier, destroying one registered
    // there before.  Raises std::bad_alloc when the registry cannot grow: the
    // component is destroyed then and the registry is as it was.
    void InsertComponent(std::unique_ptr<CvksComponent> component);

    // Removes and destroys the component with the identifier, if any.
    void RemoveComponent(const GUID& identifier) noexcept;

    // Calls visit(const CvksComponent&) on the registered component with the
    // identifier, with the registry held for reading, and answers true;
    // false when there is none.  visit must not change the registry.
    template <typename Visit>
    bool LookUpComponent(const GUID& identifier, Visit&& visit) {
        const RegistryRead hold(*this);
        const CvksComponent* found = m_registry.find(identifier);
        if (found == nullptr) return false;
        visit(*found);
        return true;
    }

    // Calls visit(CvksComponent&) on the registered component with the
    // identifier, which visit may change in place, and answers true; false
    // when there is none.  Readers wait meanwhile.
    template <typename Visit>
    bool WithComponent(const GUID& identifier, Visit&& visit) {
        const RegistryChange hold(*this);
        CvksComponent* found = m_registry.find(identifier);
        if (found == nullptr) return false;
        visit(*found);
        return true;
    }

    // Calls visit(CvksComponent&) on every registered component in identifier
    // order; visit may change them in place but must not insert or remove.
    // Readers wait meanwhile.
    template <typename Visit>
    void ForEachComponent(Visit&& visit) {
        const RegistryChange hold(*this);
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
    // Holds the registry for reading: shared, unless the calling task holds
    // the recursive lock, which keeps every change out already.
    class RegistryRead {
    public:
        explicit RegistryRead(CvksRegistrar& registrar);
        ~RegistryRead();
        RegistryRead(const RegistryRead&) = delete;
        RegistryRead& operator=(const RegistryRead&) = delete;

    private:
        zq::vyn::osdep::ReaderWriterLock* m_shared;  // null when not taken
        size_t m_counter;
    };

    // Holds the registry for a change: the recursive lock, then the readers'
    // lock exclusively, once however deeply changes nest on one task.
    class RegistryChange {
    public:
        explicit RegistryChange(CvksRegistrar& registrar);
        ~RegistryChange();
        RegistryChange(const RegistryChange&) = delete;
        RegistryChange& operator=(const RegistryChange&) = delete;

    private:
        CvksRegistrar& m_registrar;
        zq::vyn::osdep::MutexHolder m_hold;
    };

    zq::vyn::osdep::AtomicInt32 m_refCount;
    // How many of the m_refCount references are kept ones: the count never
    // falls below it.
    zq::vyn::osdep::AtomicInt32 m_keptReferences;
    // The locks of the registry (above): m_lock for every change and for the
    // derived registrars' own state, m_readers for the moment of a change
    // against every read.  m_changes counts the RegistryChange holders of
    // the task that holds m_lock, and is read and written only by it.
    zq::vyn::osdep::Mutex m_lock;
    zq::vyn::osdep::ReaderWriterLock m_readers;
    uint32_t m_changes = 0;
    // One entry per identifier in the identifier order of
    // foundation/guid_order.h, which is also the order of enumeration.
    CvksRegistry m_registry;
};

#endif  // VKSUTILS_REGISTRAR_REGISTRAR_H
