// The file-backed registrar: a registrar whose registry is kept in step with
// the registration file "vks.vkr".  At construction it reads the file (or
// gives it its defaults), merges the product registration files of its
// directory into it and reads the registered components; afterwards every
// change it makes is written to the file at once, whole.
//
// Besides IvksRegistrar2 it answers IvksDidevurRegistrarEx,
// IvksDynamicRegistrar and IvksDowngradeRegistrar; all of them lead to this
// one object with one reference count.
//
// Locking: the registrar's recursive lock (CvksRegistrar::RegistrarLock)
// guards the registry and also m_document: every read or change of the
// document and every write of the file happens while it is held.  Each
// operation of the interfaces that reads or changes the document takes the
// lock once, for its whole run, as the construction does; the operations
// below that only this class and its derived classes call (the registration
// of each kind of component, the merge and its steps, the component reader)
// run with the lock already held by that caller and take it no more.
// GetComponent and the enumerators read the registry only, and take the
// recursive lock not at all (registrar.h): they run beside a writer of the
// document, and wait only while the registry itself changes.
#ifndef VKSUTILS_REGISTRAR_DIDEVUR_REGISTRAR_H
#define VKSUTILS_REGISTRAR_DIDEVUR_REGISTRAR_H

#include <memory>

#include "foundation/string_base.h"
#include "foundation/vector.h"
#include "ini/ini.h"
#include "registrar/binding_class_store.h"
#include "registration/registration_document.h"
#include "registration/string_resource_collector.h"
#include "registrar/registrar.h"
#include "vksutils/vksregistrarex.h"

class CvksDidevurRegistrar : public CvksRegistrar,
                             public IvksDidevurRegistrarEx,
                             public IvksDynamicRegistrar,
                             public IvksDowngradeRegistrar {
public:
    // The registrar of the registration file at path, not yet initialised:
    // the derived class runs Initialise() from its own constructor, so that
    // the initialisation uses its operations (called from here, they would
    // be this class's).  Raises std::bad_alloc when memory runs out; whatever
    // was built is destroyed then.
    explicit CvksDidevurRegistrar(const WCHAR* path);

    // IUnknown, for all four interfaces: IUnknown, IvksRegistrar2 and
    // IvksRegistrar answer the primary pointer, each of the other three its
    // own interface within this object.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // The settings kept in section "ZUL".
    HRESULT GetConfigurationPath(WCHAR** path) override;
    HRESULT SetConfigurationPath(const WCHAR* path) override;
    HRESULT GetSDKPath(WCHAR** path) override;
    HRESULT SetSDKPath(const WCHAR* path) override;
    HRESULT GetSchemaVersion(ULONG* version) override;
    HRESULT SetSchemaVersion(ULONG version) override;

    // By type: a data dictionary to RegisterDataDictionary, an object expert
    // to RegisterObjectExpert, a resource expert to RegisterResourceExpert;
    // E_FAIL for any other type, E_POINTER for a null record.
    HRESULT RegisterComponent(_vksComponent2* record) override;
    // Not offered: E_FAIL, nothing removed.
    HRESULT UnregisterComponent(GUID identifier) override;
    // A Duplicate of the registered record; E_POINTER, E_INVALIDARG when
    // nothing has the identifier.  No Scan.
    HRESULT GetComponent(GUID identifier, _vksComponent2* record) override;
    // As the base registrar's, without the Scan.
    HRESULT EnumComponents(_vksComponentType type, IvksEnumComponent** enumerator) override;

    HRESULT GetStorageServerCacheSize(ULONG* size) override;
    HRESULT SetStorageServerCacheSize(ULONG size) override;
    HRESULT GetStorageClientCacheSize(ULONG* size) override;
    HRESULT SetStorageClientCacheSize(ULONG size) override;
    HRESULT GetSnapshotPath(WCHAR** path) override;
    HRESULT SetSnapshotPath(const WCHAR* path) override;

    ~CvksDidevurRegistrar() override;

    // The registry changes only through this class's own operations: S_OK.
    HRESULT Scan() override;

    // IvksDidevurRegistrarEx: acknowledges every data dictionary a merge
    // marked, in the file and in the registered records.
    HRESULT ResetDDUpdatedFlags() override;
    // IvksDynamicRegistrar: the experts of one type indexed under the class,
    // as a new array of the module heap (vksFree).  E_POINTER for a null
    // output; VKS_E_UNSUPPORTED_COMPONENT_TYPE for a type that is not an
    // expert's; VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS when none serves it;
    // E_OUTOFMEMORY.  The outputs hold 0 and null on every failure but the
    // first.  Only a registrar whose reader indexes binding classes has any
    // to answer.
    HRESULT GetComponentsForBindingClass(_vksComponentType type, GUID bindingClass, ULONG* count,
                                         GUID** components) override;
    // IvksDowngradeRegistrar (previous_dictionaries.h).  Listing ignores the
    // options; a null output answers S_OK and stores nothing.  Removal with
    // the Portcfg flag set is refused with E_FAIL and an error trace.
    HRESULT GetPreviousDictionaries(const _vksStartupOptions* options, ULONG* count,
                                    WCHAR*** paths) override;
    HRESULT RemovePreviousDictionaries(const _vksStartupOptions* options) override;

    // The deep copy of a record: S_OK, or E_OUTOFMEMORY with a destination
    // that owns no strings.
    virtual HRESULT Duplicate(_vksComponent2* destination, const _vksComponent2* source);
    // Records a data dictionary in the file, and updates the registered
    // record of the same identifier if there is one.  E_POINTER for a null
    // record or name.
    virtual HRESULT RegisterDataDictionary(_vksComponent2* record);
    // The merge of the product registration files (always S_OK).  The
    // merge reaches the four operations after this one through one seam,
    // registration/registration_steps.h.
    virtual HRESULT UpdateRegistrationFile();
    virtual HRESULT HasDDChanged(IniHandle*& product, WCHAR* section, bool& changed);
    virtual HRESULT RemoveDeletedComponents();
    virtual void RemoveComponentsIfFileDoesNotExist(char* name, char* productPath,
                                                    zq::vyn::Vector<zq::vyn::WideString>& removal,
                                                    int first, int last);
    // Appends the previous dictionaries: S_OK, S_FALSE for none, E_FAIL when
    // their folder cannot be made.
    virtual HRESULT GetPrevDictsLastFolder(zq::vyn::Vector<zq::vyn::WideString>& paths);
    // The component-file reader and expert registration: nothing, S_OK, in
    // this class.
    virtual HRESULT RegisterResourceExpert(_vksComponent2* record);
    virtual HRESULT RegisterObjectExpert(_vksComponent2* record);
    virtual HRESULT ReadComponent(WCHAR* name);
    virtual HRESULT PopulateBindingClasses(_vksComponent2* record);

protected:
    // Reads or defaults the file, merges the product files and reads every
    // component listed in "ZULComponents".  Failure results do not stop it;
    // an exhausted heap raises std::bad_alloc.
    void Initialise();

    // The registration document; use it with RegistrarLock() held.
    vks_registration::RegistrationDocument& Document() { return *m_document; }

    // Writes the document over the file (failures are traced, not answered);
    // with RegistrarLock() held.
    void WriteRegistrationFile();

    // What the reader learnt of binding classes (binding_class_store.h).
    BindingClassStore& BindingClasses() { return m_bindingClasses; }

    // The document's components by file name, made when first asked for
    // while the components are read and dropped when construction ends;
    // use it with RegistrarLock() held.
    const vks_registration::ComponentFileIndex& ComponentFiles();

private:
    void ApplyDefaults();
    // A number of section "ZUL", or fallback when it is absent or not a
    // number: S_OK, or E_POINTER for a null out pointer.
    HRESULT GetStoreNumber(const char* key, uint32_t fallback, ULONG* value);
    void UpdateRegisteredDictionary(const _vksComponent2& record);

    zq::vyn::WideString m_path;
    std::unique_ptr<vks_registration::RegistrationDocument> m_document;
    std::unique_ptr<vks_registration::ComponentFileIndex> m_componentFiles;
    bool m_readingComponents = false;
    // Filled while the components are read at construction, before any
    // other task can reach the registrar, sealed when they are all read and
    // only read afterwards, so no lock guards it; expert registration reads
    // it under the registrar's lock.
    BindingClassStore m_bindingClasses;
};

#endif  // VKSUTILS_REGISTRAR_DIDEVUR_REGISTRAR_H
