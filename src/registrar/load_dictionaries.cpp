// Loading the registered data dictionaries as modules.
//
// Each dictionary the registrar lists is loaded and, when the library object
// goes, unloaded again: a dictionary that loads is known to be loadable and
// has run its initialisation.  A dictionary that does not load is reported
// and the walk goes on; it never changes the answer.  A dictionary whose
// section names no file (the reader gives it an empty name) is reported as
// a registration without a file path, like one whose name is null.

#include <stdio.h>
#include <string.h>

#include "foundation/osdep/shared_library.h"
#include "frame/entry_frame.h"
#include "frame/trace.h"
#include "vksutils/vksutils.h"

namespace {

constexpr char k_NoRegistrarMessage[] = "failed to get registrar";
constexpr char k_LoadFailedFormat[] = "failed to load dictionary \"%s\"";
constexpr char k_MissingPathMessage[] = "invalid dictionary registration, missing file path";

// Written without the heap, so that the report of a dictionary that failed
// for want of memory cannot fail in turn.
void traceLoadFailure(const WCHAR* fileName) {
    char name[k_TraceLineCapacity - sizeof k_LoadFailedFormat];
    uint32_t length = 0;
    for (; fileName[length] != 0 && length + 1 < sizeof name; ++length) {
        name[length] = static_cast<char>(fileName[length] <= 0xFF ? fileName[length] : u'?');
    }
    name[length] = '\0';
    char message[k_TraceLineCapacity];
    snprintf(message, sizeof message, k_LoadFailedFormat, name);
    VKS_TRACE(TRACE_ERROR, message);
}

// Loads the dictionary and lets it go again.  Whatever the loader raises is
// this dictionary's failure alone; a failing unload is swallowed by the
// library object itself.
void loadDictionary(const WCHAR* fileName) {
    bool loaded = false;
    try {
        zq::vyn::osdep::SharedLibrary library(zq::vyn::WideString(fileName), true, true);
        loaded = library.isLoaded();
        if (!loaded) traceLoadFailure(fileName);
    } catch (...) {
        if (!loaded) traceLoadFailure(fileName);
    }
}

}  // namespace

extern "C" HRESULT vksLoadDataDictionaries2(IvksRegistrar* registrar) {
    if (registrar == nullptr) return E_POINTER;
    return vksGuarded([&]() -> HRESULT {
        IvksEnumComponent* enumerator = nullptr;
        const HRESULT hr = registrar->EnumComponents(vksDataDictionary, &enumerator);
        if (FAILED(hr)) return hr;
        for (;;) {
            _vksComponent2 record;
            memset(&record, 0, sizeof record);
            ULONG fetched = 0;
            if (enumerator->Next(1, &record, &fetched) != S_OK || fetched != 1) break;
            if (record.fileName != nullptr && record.fileName[0] != 0) {
                loadDictionary(record.fileName);
            } else {
                VKS_TRACE(TRACE_ERROR, k_MissingPathMessage);
            }
            vksutilsFreeComponent2(&record);
        }
        enumerator->Release();
        return hr;
    });
}

extern "C" HRESULT vksLoadDataDictionaries(void) {
    return vksGuarded([&]() -> HRESULT {
        IvksRegistrar* registrar = nullptr;
        const HRESULT hr = vksGetRegistrar(&registrar);
        if (FAILED(hr)) {
            VKS_TRACE(TRACE_ERROR, k_NoRegistrarMessage);
            return hr;
        }
        const HRESULT loaded = vksLoadDataDictionaries2(registrar);
        registrar->Release();
        return loaded;
    });
}
