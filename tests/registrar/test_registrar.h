/*
 * A concrete registrar for tests: CvksRegistrar is abstract (its Scan and the
 * snapshot path are left to the registrars built on it), so tests get this
 * one.  C callers see only the factory.
 */
#ifndef VKS_TESTS_REGISTRAR_TEST_REGISTRAR_H
#define VKS_TESTS_REGISTRAR_TEST_REGISTRAR_H

#include "vksutils/vksregistrar.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new, empty registrar with one reference held by the caller; null when
 * memory ran out. */
IvksRegistrar2* vksTestNewRegistrar(void);

#ifdef __cplusplus
}

#include <atomic>

#include "registrar/registrar.h"

namespace vks_test {

class TestRegistrar : public CvksRegistrar {
public:
    TestRegistrar() = default;
    explicit TestRegistrar(std::atomic<bool>* destroyed) : m_destroyed(destroyed) {}
    ~TestRegistrar() override {
        if (m_destroyed != nullptr) m_destroyed->store(true);
    }

    HRESULT GetSnapshotPath(WCHAR**) override { return E_NOTIMPL; }
    HRESULT SetSnapshotPath(const WCHAR*) override { return E_NOTIMPL; }
    HRESULT Scan() override {
        scans.fetch_add(1);
        return scanResult.load();
    }

    // What Scan answers, and how often it was called.
    std::atomic<HRESULT> scanResult{S_OK};
    std::atomic<int> scans{0};

    // The protected registry calls, for tests of what derived registrars use.
    using CvksRegistrar::ForEachComponent;
    using CvksRegistrar::InsertComponent;
    using CvksRegistrar::LookUpComponent;
    using CvksRegistrar::MakeEnumerator;
    using CvksRegistrar::RegistrarLock;
    using CvksRegistrar::RemoveComponent;
    using CvksRegistrar::WithComponent;

private:
    std::atomic<bool>* m_destroyed = nullptr;
};

}  // namespace vks_test

#endif

#endif /* VKS_TESTS_REGISTRAR_TEST_REGISTRAR_H */
