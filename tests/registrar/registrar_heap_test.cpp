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

// Registers the record with each allocation refused in turn, checking after
// each refusal that the answer is E_OUTOFMEMORY and calling expectAsItWas;
// answers the first k that met no refusal, once the registration went
// through.
template <typename ExpectAsItWas>
uint32_t registerRefusingEachAllocation(IvksRegistrar2* registrar, _vksComponent2& record,
                                        ExpectAsItWas expectAsItWas) {
    for (uint32_t k = 1;; ++k) {
        AllocationFault fault(k);
        const HRESULT hr = registrar->RegisterComponent(&record);
        if (!fault.struck()) {
            EXPECT_EQ(hr, S_OK);
            return k;
        }
        EXPECT_EQ(hr, E_OUTOFMEMORY) << "allocation " << k;
        fault.pause();
        expectAsItWas();
    }
}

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
        const uint32_t k =
            registerRefusingEachAllocation(registrar, record, [&] { expectRegistryAsItWas(); });
        // The component with its five strings in its one block, and a node
        // for a new identifier.
        EXPECT_GE(k, 2u);
        EXPECT_EQ(registrar->UnregisterComponent(guidOf(3)), S_OK);
        ASSERT_EQ(add(vksDataDictionary, u"old", guidOf(1)), S_OK);
    }
}

// A registry whose one block is full: a new identifier below, among or above
// the registered ones makes it split or start a block, and each allocation
// of that refused leaves every component where it was.
class FullBlockHeapTest : public RegistrarTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    static constexpr uint32_t k_Registered = static_cast<uint32_t>(CvksRegistry::k_BlockCapacity);
    void SetUp() override {
        for (uint32_t i = 1; i <= k_Registered; ++i) {
            ASSERT_EQ(add(vksObjectExpert, u"present", guidOf(10 * i)), S_OK);
        }
    }
};

TEST_P(FullBlockHeapTest, RegisteringANewIdentifier) {
    const GUID id = guidOf(GetParam());
    _vksComponent2 record = makeRecord(vksObjectExpert, u"new", id);
    const uint32_t k = registerRefusingEachAllocation(registrar, record, [&] {
        EXPECT_EQ(nameOf(id), u"<none>");
        EXPECT_EQ(namesOfType(vksObjectExpert), Names(k_Registered, u"present"));
    });
    // The component with its two strings in its one block, then the
    // registry's own: the new block, and room in the index for it (which a
    // refused attempt may have made already).
    EXPECT_GE(k, 3u);
    EXPECT_EQ(nameOf(id), u"new");
    EXPECT_EQ(namesOfType(vksObjectExpert).size(), k_Registered + 1);
}

INSTANTIATE_TEST_SUITE_P(BelowAmongAndAbove, FullBlockHeapTest,
                         ::testing::Values(5u, 5 * CvksRegistry::k_BlockCapacity + 5,
                                           10 * CvksRegistry::k_BlockCapacity + 5));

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
