// CvksEnumComponentRegistrar: walks a snapshot of identifiers, reading each
// component from the registrar as it is reached.

#include "registrar/enum_component_registrar.h"

#include <utility>

#include "foundation/guid_order.h"
#include "vksutils/vksguids.h"

CvksEnumComponentRegistrar::CvksEnumComponentRegistrar(CvksRegistrar* registrar,
                                                       _vksComponentType type,
                                                       std::vector<GUID> snapshot) noexcept
    : m_refCount(0),
      m_registrar(registrar),
      m_type(type),
      m_snapshot(std::move(snapshot)),
      m_cursor(0),
      m_position(0) {
    m_registrar->AddRef();
}

CvksEnumComponentRegistrar::~CvksEnumComponentRegistrar() { m_registrar->Release(); }

HRESULT CvksEnumComponentRegistrar::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IvksEnumComponent) {
        // A new enumerator has count 0, so this gives the first holder its reference; a refused
        // interface leaves the count alone.
        AddRef();
        *object = static_cast<IvksEnumComponent*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CvksEnumComponentRegistrar::AddRef() { return ++m_refCount; }

ULONG CvksEnumComponentRegistrar::Release() {
    // Kept in a local because m_refCount is gone once the object has deleted itself.
    const ULONG count = --m_refCount;
    if (count == 0) delete this;
    return count;
}

HRESULT CvksEnumComponentRegistrar::Next(ULONG count, _vksComponent2* records, ULONG* fetched) {
    if (records == nullptr || fetched == nullptr) return E_POINTER;
    if (count == 0) return E_INVALIDARG;
    ULONG filled = 0;
    while (filled < count && m_cursor < m_snapshot.size()) {
        // The cursor moves on whether or not a record results: with A, B, C of the type in the
        // snapshot and B unregistered since, a request for 2 fills A and C and leaves the cursor
        // at 3.
        const GUID& identifier = m_snapshot[m_cursor++];
        // Gone, of another type, or not copied for want of memory: the place
        // stays free for the next identifier.
        if (m_registrar->CopyComponentOfType(identifier, m_type, &records[filled], &m_position) ==
            S_OK) {
            ++filled;
        }
    }
    *fetched = filled;
    // S_FALSE can come with filled records: a request for 5 with 3 left to find sets *fetched to
    // 3, and their strings are still the caller's to free.
    return filled == count ? S_OK : S_FALSE;
}

HRESULT CvksEnumComponentRegistrar::Skip(ULONG) { return E_NOTIMPL; }

HRESULT CvksEnumComponentRegistrar::Reset() {
    m_cursor = 0;
    // The hint restarts with the cursor; a wrong one would only cost a search. The snapshot itself
    // is not retaken.
    m_position = 0;
    return S_OK;
}

HRESULT CvksEnumComponentRegistrar::Clone(IvksEnumComponent** copy) {
    (void)copy;
    return E_NOTIMPL;
}
