// The registrar that callers receive: the file-backed registrar with the
// component-file reader, expert registration, binding classes and previous
// dictionaries of this platform.
//
// Its one state of its own is what it knows of binding classes: the index of
// resource experts, the index of object experts and the tables read per
// component file.  They are filled while the registrar is constructed,
// before any other task can reach it, and only read afterwards, so they need
// no lock; expert registration reads the tables under the registrar's lock.
#ifndef VKSUTILS_REGISTRAR_DIDEVUR_LINUX_REGISTRAR_H
#define VKSUTILS_REGISTRAR_DIDEVUR_LINUX_REGISTRAR_H

#include "registrar/didevur/binding_classes.h"
#include "registrar/didevur/didevur_registrar.h"
#include "registrar/didevur/previous_dictionaries.h"

class CvksLinuxRegistrar : public CvksDidevurRegistrar {
public:
    // Constructs the file-backed registrar without initialising it, then
    // initialises it, so that the initialisation uses this class's
    // operations.  Raises std::bad_alloc when memory runs out.
    explicit CvksLinuxRegistrar(const WCHAR* path);
    ~CvksLinuxRegistrar() override;

    // IvksDynamicRegistrar: the experts of one type indexed under the class,
    // as a new array of the module heap (vksFree).  E_POINTER for a null
    // output; VKS_E_UNSUPPORTED_COMPONENT_TYPE for a type that is not an
    // expert's; VKS_E_NO_COMPONENTS_FOR_BINDING_CLASS when none serves it;
    // E_OUTOFMEMORY.  The outputs hold 0 and null on every failure but the
    // first.
    HRESULT GetComponentsForBindingClass(_vksComponentType type, GUID bindingClass, ULONG* count,
                                         GUID** identifiers) override;

    // IvksDowngradeRegistrar (previous_dictionaries.h).  Listing ignores the
    // options; a null output answers S_OK and stores nothing.  Removal with
    // the Portcfg flag set is refused with E_FAIL and an error trace.
    HRESULT GetPreviousDictionaries(const _vksStartupOptions* options, ULONG* count,
                                    WCHAR*** paths) override;
    HRESULT RemovePreviousDictionaries(const _vksStartupOptions* options) override;
    // Appends the previous dictionaries: S_OK, S_FALSE for none, E_FAIL when
    // their folder cannot be made.
    HRESULT GetPrevDictsLastFolder(zq::vyn::Vector<zq::vyn::WideString>& paths) override;

    // Expert registration: the expert's section in the file, and a refresh
    // of the registered component of that identifier.  Always S_OK.
    HRESULT RegisterResourceExpert(_vksComponent2* record) override;
    HRESULT RegisterObjectExpert(_vksComponent2* record) override;

    // Reads the section called name into a new registered component.  S_OK
    // for a data dictionary; for an expert the success code of
    // PopulateBindingClasses, or S_OK when that failed.
    HRESULT ReadComponent(WCHAR* name) override;

    // Indexes an expert under the binding classes of its group, reading the
    // table of its file first when there is none.  S_OK (or the success of
    // the read); E_FAIL when the file has no binding-classes text.
    HRESULT PopulateBindingClasses(_vksComponent2* record) override;

protected:
    BindingClassIndexes& BindingClasses() { return m_bindingClasses; }

private:
    HRESULT RegisterExpert(_vksComponent2* record, bool resourceExpert);

    BindingClassIndexes m_bindingClasses;
};

#endif  // VKSUTILS_REGISTRAR_DIDEVUR_LINUX_REGISTRAR_H
