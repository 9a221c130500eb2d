// The component enumerator: a snapshot of the identifiers of its type
// registered when it was made, and a cursor into it.  Each record is read
// from the registrar when Next reaches it: a component removed meanwhile is
// skipped, one replaced is returned in its new form (and skipped when the
// new form is of another type), one registered later is not seen.  The
// enumerator holds a reference on its registrar for its whole life.
//
// No lock and a plain count: one enumerator is used by one thread at a time;
// different enumerators may run on different threads, since every batch
// they read holds the registrar's registry for reading.
#ifndef VKSUTILS_REGISTRAR_ENUM_COMPONENT_REGISTRAR_H
#define VKSUTILS_REGISTRAR_ENUM_COMPONENT_REGISTRAR_H

#include <stddef.h>

#include <vector>

#include "registrar/registrar.h"
#include "vksutils/vksregistrar.h"

class CvksEnumComponentRegistrar final : public IvksEnumComponent {
public:
    // Takes a reference on the registrar; count 0, cursor at the start.
    CvksEnumComponentRegistrar(CvksRegistrar* registrar, _vksComponentType type,
                               std::vector<GUID> snapshot) noexcept;

    // IUnknown and IvksEnumComponent answer the enumerator itself.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    // The Release that brings the count to 0 releases the registrar and
    // destroys the enumerator.
    ULONG Release() override;

    // Fills up to count records with copies of the next components of the
    // type; *fetched tells how many.  S_OK when all count were filled,
    // S_FALSE when the snapshot ran out first; E_POINTER, E_INVALIDARG for 0.
    HRESULT Next(ULONG count, _vksComponent2* records, ULONG* fetched) override;
    HRESULT Skip(ULONG count) override;                // E_NOTIMPL
    HRESULT Reset() override;                          // back to the first identifier
    HRESULT Clone(IvksEnumComponent** copy) override;  // E_NOTIMPL

    CvksEnumComponentRegistrar(const CvksEnumComponentRegistrar&) = delete;
    CvksEnumComponentRegistrar& operator=(const CvksEnumComponentRegistrar&) = delete;

private:
    ~CvksEnumComponentRegistrar();

    ULONG m_refCount;
    CvksRegistrar* m_registrar;
    _vksComponentType m_type;
    std::vector<GUID> m_snapshot;
    size_t m_cursor;
    // Where the next identifier is expected in the registry: a hint that
    // makes an undisturbed walk find each component without a search.
    size_t m_position;
};

#endif  // VKSUTILS_REGISTRAR_ENUM_COMPONENT_REGISTRAR_H
