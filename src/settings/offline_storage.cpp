// The marker of an offline storage in a text the caller received, such as a
// connection string: "VKSOFFLINESTORAGE=" followed by the storage's name,
// which ends at the next ":" or at the end of the text.

#include "frame/wide_result.h"
#include "frame/entry_frame.h"
#include "vksutils/vksutils.h"

namespace {

constexpr WCHAR k_OfflineMarker[] = u"VKSOFFLINESTORAGE=";
constexpr size_t k_OfflineMarkerLength = sizeof k_OfflineMarker / sizeof k_OfflineMarker[0] - 1;

// The first place the marker begins, compared exactly; null when it is not
// there.
const WCHAR* findMarker(const WCHAR* text) {
    for (const WCHAR* p = text; *p != 0; ++p) {
        size_t matched = 0;
        while (matched < k_OfflineMarkerLength && p[matched] == k_OfflineMarker[matched]) {
            ++matched;
        }
        if (matched == k_OfflineMarkerLength) return p;
    }
    return nullptr;
}

}  // namespace

// The flag is the one answer the caller cannot do without: a null flag
// pointer gives E_POINTER.  A null text holds no marker.  When the name
// cannot be copied for want of memory, the answer is E_OUTOFMEMORY with the
// flag 0 and the name pointer null, so that no caller takes the text for an
// offline storage without a name; otherwise it is S_OK.
extern "C" HRESULT vksIsOfflineStorage(const WCHAR* text, int32_t* flag, WCHAR** name) {
    return vksGuarded([&]() -> HRESULT {
        if (flag == nullptr) return E_POINTER;
        *flag = 0;
        if (text == nullptr) return S_OK;
        const WCHAR* marker = findMarker(text);
        if (marker == nullptr) return S_OK;
        if (name == nullptr) {
            *flag = 1;
            return S_OK;
        }
        *name = nullptr;
        const WCHAR* first = marker + k_OfflineMarkerLength;
        const WCHAR* last = first;
        while (*last != 0 && *last != u':') ++last;
        *name = zq::vyn::newWideText(first, static_cast<size_t>(last - first));
        if (*name == nullptr) return E_OUTOFMEMORY;
        *flag = 1;
        return S_OK;
    });
}
