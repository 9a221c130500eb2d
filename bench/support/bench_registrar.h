// What the registrar's benchmarks share: a registrar over the module's
// in-memory registry alone (no file, a Scan that finds nothing to do), and
// identifiers scattered as created ones are.
#ifndef VKS_BENCH_SUPPORT_BENCH_REGISTRAR_H
#define VKS_BENCH_SUPPORT_BENCH_REGISTRAR_H

#include <stdint.h>

#include "registrar/registrar.h"

class BenchRegistrar : public CvksRegistrar {
public:
    HRESULT GetSnapshotPath(WCHAR**) override { return E_NOTIMPL; }
    HRESULT SetSnapshotPath(const WCHAR*) override { return E_NOTIMPL; }
    HRESULT Scan() override { return S_OK; }
};

// The i-th identifier, spread over Data1 and Data4 as created ones are.
inline GUID benchIdentifierOf(uint32_t i) {
    GUID id = {i * 2654435761u, 0x11D4, 0xAA1E, {0, 0x50, 0x04, 0xD1, 0x31, 0xEE, 0, 0}};
    id.Data4[6] = static_cast<uint8_t>(i >> 8);
    id.Data4[7] = static_cast<uint8_t>(i);
    return id;
}

#endif  // VKS_BENCH_SUPPORT_BENCH_REGISTRAR_H
