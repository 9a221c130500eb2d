// CvksEnumComponentRegistrar: walks a snapshot of identifiers, reading each
// component from the registrar as it is reached, a batch at a time.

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
    // One batch of the registrar at a time, each holding the registry for
    // reading once; a batch ends early only when a Scan fails, which passes
    // over one identifier, as a lookup that could not scan.
    ULONG filled = 0;
    while (filled < count && m_cursor < m_snapshot.size()) {
        filled += m_registrar->CopyComponentsOfType(m_snapshot.data(), m_snapshot.size(), &m_cursor,
                                                    m_type, count - filled, records + filled,
                                                    &m_position);
    }
    *fetched = filled;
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
