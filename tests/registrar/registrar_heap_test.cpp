// The registrar on an exhausted heap: each allocation of an operation fails
// in turn; the operation answers E_OUTOFMEMORY, the caller's record owns
// nothing and the registry is as it was.  Leaks are the leak checker's to
// find.

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "record_support.h"
#include "registrar_fixture.h"
#include "support/allocation_fault.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::AllocationFault;
using vks_test::guidOf;
using vks_test::makeRecord;
using vks_test::ownsNoStrings;
using vks_test::RegistrarTest;
using Names = std::vector<std::u16string>;

class RegistrarHeapTest : public RegistrarTest {
protected:
    void SetUp() override {
        ASSERT_EQ(add(vksDataDictionary, u"old", guidOf(1)), S_OK);
        ASSERT_EQ(add(vksDataDictionary, u"other", guidOf(2)), S_OK);
    }
    void expectRegistryAsItWas() {
        EXPECT_EQ(namesOfType(vksDataDictionary), (Names{u"old", u"other"}));
    }
};

TEST_F(RegistrarHeapTest, RegisteringANewOrAReplacingComponent) {
    for (const GUID& id : {guidOf(1), guidOf(3)}) {
        _vksComponent2 record = makeRecord(vksDataDictionary, u"new", id);
        uint32_t k = 1;
        for (;; ++k) {
            AllocationFault fault(k);
            const HRESULT hr = registrar->RegisterComponent(&record);
            if (!fault.struck()) {
                EXPECT_EQ(hr, S_OK);
                break;
            }
            EXPECT_EQ(hr, E_OUTOFMEMORY) << "allocation " << k;
            fault.pause();
            expectRegistryAsItWas();
        }
        // The component, its five strings, and a node for a new identifier.
        EXPECT_GE(k, 7u);
        EXPECT_EQ(registrar->UnregisterComponent(guidOf(3)), S_OK);
        ASSERT_EQ(add(vksDataDictionary, u"old", guidOf(1)), S_OK);
    }
}

TEST_F(RegistrarHeapTest, LookingUp) {
    for (uint32_t k = 1;; ++k) {
        _vksComponent2 record;
        memset(&record, 0xA5, sizeof record);
        AllocationFault fault(k);
        const HRESULT hr = registrar->GetComponent(guidOf(1), &record);
        if (!fault.struck()) {
            ASSERT_EQ(hr, S_OK);
            EXPECT_EQ(k, 6u);
            vksutilsFreeComponent2(&record);
            break;
        }
        EXPECT_EQ(hr, E_OUTOFMEMORY) << "allocation " << k;
        EXPECT_TRUE(ownsNoStrings(record)) << "allocation " << k;
    }
    expectRegistryAsItWas();
}

TEST_F(RegistrarHeapTest, MakingAnEnumerator) {
    for (uint32_t k = 1;; ++k) {
        IvksEnumComponent* enumerator = reinterpret_cast<IvksEnumComponent*>(this);
        AllocationFault fault(k);
        const HRESULT hr = registrar->EnumComponents(vksDataDictionary, &enumerator);
        if (!fault.struck()) {
            ASSERT_EQ(hr, S_OK);
            fault.pause();
            EXPECT_EQ(drain(enumerator), (Names{u"old", u"other"}));
            EXPECT_EQ(enumerator->Release(), 0u);
            break;
        }
        EXPECT_EQ(hr, E_OUTOFMEMORY) << "allocation " << k;
        EXPECT_EQ(enumerator, nullptr);
    }
    // No enumerator was left holding the registrar: the fixture checks that
    // the last Release destroys it.
}

// A record that cannot be copied is passed over like one that is gone.
TEST_F(RegistrarHeapTest, NextPassesOverARecordItCannotCopy) {
    IvksEnumComponent* enumerator = nullptr;
    ASSERT_EQ(registrar->EnumComponents(vksDataDictionary, &enumerator), S_OK);
    _vksComponent2 record;
    ULONG fetched = 0;
    {
        AllocationFault fault(2);  // the first record's file name
        EXPECT_EQ(enumerator->Next(1, &record, &fetched), S_OK);
        EXPECT_TRUE(fault.struck());
    }
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(vks_test::textOf(record.name), u"other");
    vksutilsFreeComponent2(&record);
    EXPECT_EQ(enumerator->Release(), 0u);
}

}  // namespace
