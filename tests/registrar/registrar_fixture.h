// A test registrar held with one reference for the length of a test, and
// the calls most tests make on it.
#ifndef VKS_TESTS_REGISTRAR_REGISTRAR_FIXTURE_H
#define VKS_TESTS_REGISTRAR_REGISTRAR_FIXTURE_H

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "record_support.h"
#include "registrar/test_registrar.h"
#include "vksutils/vksutils.h"

namespace vks_test {

class RegistrarTest : public ::testing::Test {
protected:
    RegistrarTest() : registrar(new TestRegistrar(&destroyed)) { registrar->AddRef(); }
    ~RegistrarTest() override {
        if (!destroyed.load()) {
            EXPECT_EQ(registrar->Release(), 0u);
        }
        EXPECT_TRUE(destroyed.load()) << "a reference was left behind";
    }

    HRESULT add(_vksComponentType type, const char16_t* name, const GUID& id) {
        _vksComponent2 record = makeRecord(type, name, id);
        return registrar->RegisterComponent(&record);
    }

    // The name of the registered component, or "<none>".
    std::u16string nameOf(const GUID& id) {
        _vksComponent2 record;
        if (registrar->GetComponent(id, &record) != S_OK) return u"<none>";
        const std::u16string name = textOf(record.name);
        vksutilsFreeComponent2(&record);
        return name;
    }

    // The names an enumerator of the type returns from where it stands, one
    // Next at a time.
    static std::vector<std::u16string> drain(IvksEnumComponent* enumerator) {
        std::vector<std::u16string> names;
        _vksComponent2 record;
        ULONG fetched = 0;
        while (enumerator->Next(1, &record, &fetched) == S_OK) {
            names.push_back(textOf(record.name));
            vksutilsFreeComponent2(&record);
        }
        EXPECT_EQ(fetched, 0u);
        return names;
    }

    std::vector<std::u16string> namesOfType(_vksComponentType type) {
        IvksEnumComponent* enumerator = nullptr;
        EXPECT_EQ(registrar->EnumComponents(type, &enumerator), S_OK);
        if (enumerator == nullptr) return {};
        std::vector<std::u16string> names = drain(enumerator);
        EXPECT_EQ(enumerator->Release(), 0u);
        return names;
    }

    std::atomic<bool> destroyed{false};
    TestRegistrar* registrar;
};

}  // namespace vks_test

#endif  // VKS_TESTS_REGISTRAR_REGISTRAR_FIXTURE_H
