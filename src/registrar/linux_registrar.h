// The registrar that callers receive: the file-backed registrar with the
// component-file reader, expert registration and the indexing of binding
// classes of this platform.  It has no state of its own: what it reads goes
// into the registry, the registration document and the binding-class
// indexes of the file-backed registrar.
#ifndef VKSUTILS_REGISTRAR_LINUX_REGISTRAR_H
#define VKSUTILS_REGISTRAR_LINUX_REGISTRAR_H

#include <string>

#include "registrar/didevur_registrar.h"

class CvksLinuxRegistrar : public CvksDidevurRegistrar {
public:
    // Constructs the file-backed registrar without initialising it, then
    // initialises it, so that the initialisation uses this class's
    // operations.  Raises std::bad_alloc when memory runs out.
    explicit CvksLinuxRegistrar(const WCHAR* path);
    ~CvksLinuxRegistrar() override;

    // Expert registration: the expert's section in the file, and a refresh
    // of the registered component of that identifier.  Always S_OK.
    HRESULT RegisterResourceExpert(_vksComponent2* record) override;
    HRESULT RegisterObjectExpert(_vksComponent2* record) override;

    // Reads the section called name into a new registered component.  S_OK
    // for a data dictionary; for an expert the success code of
    // PopulateBindingClasses, or S_OK when that failed.
    HRESULT ReadComponent(WCHAR* name) override;

    // Records an expert as serving the binding classes of its group, reading
    // the groups of its file into the store first when it has none.  S_OK (or the success of
    // the read); E_FAIL when the file has no binding-classes text.
    HRESULT PopulateBindingClasses(_vksComponent2* record) override;

private:
    HRESULT RegisterExpert(_vksComponent2* record, bool resourceExpert);
    // Adds the component file (length units) to the store with the groups of
    // the "BINDING_CLASSES" values of every section naming it, joined with
    // ":" and cut at 1023 characters; its place in the store, or
    // BindingClassStore::k_NoFile, with nothing added, when there are none.
    int32_t ReadBindingClasses(const WCHAR* fileName, uint32_t length);

    // The section ReadComponent is reading while it populates an expert's
    // binding classes: its name and its own "BINDING_CLASSES" as read.
    struct SectionBeingRead {
        const char* name;
        const zq::vyn::NarrowString* bindingClasses;
    };
    const SectionBeingRead* m_beingRead = nullptr;
    // Points m_beingRead at a section for the life of a scope, however the
    // scope ends.
    class HeldWhileRead {
    public:
        HeldWhileRead(const SectionBeingRead*& held, const SectionBeingRead& section)
            : m_held(held) {
            m_held = &section;
        }
        ~HeldWhileRead() { m_held = nullptr; }
        HeldWhileRead(const HeldWhileRead&) = delete;
        HeldWhileRead& operator=(const HeldWhileRead&) = delete;

    private:
        const SectionBeingRead*& m_held;
    };
};

#endif  // VKSUTILS_REGISTRAR_LINUX_REGISTRAR_H
