// A registered component: the record itself, owning its strings.  A pointer
// to a CvksComponent converts to a pointer to its record.
//
// A component made by Copy holds the strings of its record in the block of
// the object itself, right behind it: one block of the heap per component
// where each string was one more, with the allocator's header and rounding.
// A string that replaces one of them later is a block of its own, as are all
// strings of a component made by a constructor; ReleaseString tells the two
// apart, and every release of a string of a registered component goes
// through it.
#ifndef VKSUTILS_REGISTRAR_COMPONENT_H
#define VKSUTILS_REGISTRAR_COMPONENT_H

#include <stddef.h>
#include <stdint.h>

#include <memory>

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

    // A component with deep copies of the record's strings, as the
    // constructor with takeOver false makes it, but with the strings behind
    // the object in its block.  A component whose name is kept for good, and
    // a resource expert (whose pnp is kept with such a name), keep each
    // string in a block of its own, so that a kept text can outlive the
    // component.  Raises std::bad_alloc when the heap has no room.
    static std::unique_ptr<CvksComponent> Copy(const _vksComponent2& record);

    // Releases a string that one of the component's fields held (null is
    // ignored): a block of its own is freed, a string behind the object
    // stays until the component goes.
    void ReleaseString(WCHAR* text) noexcept;

    static void* operator new(size_t size);
    static void operator delete(void* block) noexcept;

private:
    // Room for textUnits units behind the object.
    struct TextRoom {
        size_t textUnits;
    };
    static void* operator new(size_t size, TextRoom room);
    static void operator delete(void* block, TextRoom room) noexcept;

    // Where the strings behind the object start.
    const WCHAR* TextBehind() const noexcept;

    // The units of the strings behind the object; 0 when there are none.
    uint32_t m_textUnits = 0;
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
