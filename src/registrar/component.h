// A registered component: the record itself, owning its strings.  A pointer
// to a CvksComponent converts to a pointer to its record; the class adds no
// data of its own, only a virtual destructor.
#ifndef VKSUTILS_REGISTRAR_COMPONENT_H
#define VKSUTILS_REGISTRAR_COMPONENT_H

#include "vksutils/vksregistrar.h"

class CvksComponent : public _vksComponent2 {
public:
    // Empty: size 80, revision 0xFFFFFFFF, type 0, GUID_NULL, every string
    // null and every value 0.
    CvksComponent() noexcept;

    // size and revision from the record.  With takeOver false the component
    // owns deep copies of the record's strings (CopyComponentRecord); when the
    // heap cannot give them the constructor raises std::bad_alloc and leaves
    // nothing allocated.  With takeOver true it takes the record's string
    // pointers over as they are, and the caller must no longer release them.
    CvksComponent(const _vksComponent2& record, bool takeOver);

    // Releases the strings the component owns, except that a component whose
    // name contains both "Motion" and "Expert" (case-sensitive) keeps its name
    // for good, and a resource expert of that name its pnp too: some expert
    // modules go on using those texts after the registrar has let the
    // component go.  The texts kept join the list of registrar/kept_texts.h.
    // Then clears the common fields.
    virtual ~CvksComponent();

    CvksComponent(const CvksComponent&) = delete;
    CvksComponent& operator=(const CvksComponent&) = delete;

    // Whether the name holds both "Motion" and "Expert", so that it is never
    // released.
    static bool KeepsName(const WCHAR* name) noexcept;
};

// A component with one more plain value; nothing in the module makes one,
// it is there for registrars that need the value.
class CvksDynComponent : public CvksComponent {
public:
    explicit CvksDynComponent(uint32_t extra = 0) noexcept;
    CvksDynComponent(const _vksComponent2& record, bool takeOver, uint32_t extra = 0);

    uint32_t extraValue;
};

#endif  // VKSUTILS_REGISTRAR_COMPONENT_H
