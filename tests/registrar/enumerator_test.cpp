// CvksEnumComponentRegistrar: order, type filter, the snapshot against later
// changes, Next's counts and results, and the reference it holds.

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "record_support.h"
#include "registrar_fixture.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::guidOf;
using vks_test::makeRecord;
using vks_test::RegistrarTest;
using vks_test::textOf;
using Names = std::vector<std::u16string>;

// Registers components through the fixture's registrar, opens an enumerator over one type and
// compares the names that come out. The tests change the registry, its scan result or its
// reference count between opening and reading, to tell what is fixed at opening from what is
// looked up by Next. An enumerator from open must be released by the test, since it holds a
// reference on the registrar and the fixture expects that one to be destroyed at the end.
class EnumeratorTest : public RegistrarTest {
protected:
    // Hands the caller the enumerator's only reference. The check is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value; after a failure the result may be null.
    IvksEnumComponent* open(_vksComponentType type) {
        IvksEnumComponent* enumerator = nullptr;
        EXPECT_EQ(registrar->EnumComponents(type, &enumerator), S_OK);
        return enumerator;
    }
};

// Neighbours in the expected list differ first in one field, where the later one has the high bit
// set or the larger value. A signed compare would put topBit (0x80000000) before one (1). A memcmp
// over little-endian fields would do so too, as topBit's first byte is 0 and one's is 1. The
// components are added in nearly the reverse order, so insertion order cannot pass either.
TEST_F(EnumeratorTest, ComesOutInAscendingIdentifierOrderComparedUnsigned) {
    const GUID topBit = {0x80000000u, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    const GUID one = {1, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    const GUID data2 = {1, 0x8000, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    const GUID data3 = {1, 0x0001, 0x8000, {0, 0, 0, 0, 0, 0, 0, 0}};
    const GUID data4First = {1, 0x0001, 0x0001, {0x80, 0, 0, 0, 0, 0, 0, 0}};
    // The 0xFF in the last byte must not outweigh the first byte, where 0x00 against 0x80 already
    // decides.
    const GUID data4Last = {1, 0x0001, 0x0001, {0x00, 0, 0, 0, 0, 0, 0, 0xFF}};
    ASSERT_EQ(add(vksObjectExpert, u"topBit", topBit), S_OK);
    ASSERT_EQ(add(vksObjectExpert, u"one", one), S_OK);
    ASSERT_EQ(add(vksObjectExpert, u"data2", data2), S_OK);
    ASSERT_EQ(add(vksObjectExpert, u"data3", data3), S_OK);
    ASSERT_EQ(add(vksObjectExpert, u"data4First", data4First), S_OK);
    ASSERT_EQ(add(vksObjectExpert, u"data4Last", data4Last), S_OK);
    EXPECT_EQ(namesOfType(vksObjectExpert),
              (Names{u"data4Last", u"data4First", u"data3", u"data2", u"one", u"topBit"}));
}

TEST_F(EnumeratorTest, ReturnsOnlyTheRequestedType) {
    ASSERT_EQ(add(vksDataDictionary, u"dd1", guidOf(1)), S_OK);
    ASSERT_EQ(add(vksObjectExpert, u"oe", guidOf(2)), S_OK);
    ASSERT_EQ(add(vksResourceExpert, u"re", guidOf(3)), S_OK);
    ASSERT_EQ(add(vksUIProvider, u"ui", guidOf(4)), S_OK);
    ASSERT_EQ(add(vksDataDictionary, u"dd2", guidOf(5)), S_OK);
    // The filter compares plain values: a type without a named constant can be registered and
    // listed like the others.
    ASSERT_EQ(add(static_cast<_vksComponentType>(3), u"three", guidOf(6)), S_OK);
    EXPECT_EQ(namesOfType(vksDataDictionary), (Names{u"dd1", u"dd2"}));
    EXPECT_EQ(namesOfType(vksObjectExpert), (Names{u"oe"}));
    EXPECT_EQ(namesOfType(vksResourceExpert), (Names{u"re"}));
    EXPECT_EQ(namesOfType(vksUIProvider), (Names{u"ui"}));
    EXPECT_EQ(namesOfType(static_cast<_vksComponentType>(3)), (Names{u"three"}));
    EXPECT_TRUE(namesOfType(static_cast<_vksComponentType>(0)).empty());
}

TEST_F(EnumeratorTest, ATypeWithNoComponentsEndsAtOnce) {
    ASSERT_EQ(add(vksDataDictionary, u"dd", guidOf(1)), S_OK);
    IvksEnumComponent* enumerator = open(vksObjectExpert);
    _vksComponent2 record;
    // Starts at 99 so that the 0 below must have been written by Next.
    ULONG fetched = 99;
    EXPECT_EQ(enumerator->Next(1, &record, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(enumerator->Release(), 0u);
}

TEST_F(EnumeratorTest, ABatchLargerThanWhatRemainsIsFilledInPartAndResetStartsAgain) {
    ASSERT_EQ(add(vksObjectExpert, u"a", guidOf(1)), S_OK);
    ASSERT_EQ(add(vksDataDictionary, u"skipped", guidOf(2)), S_OK);
    ASSERT_EQ(add(vksObjectExpert, u"b", guidOf(3)), S_OK);
    IvksEnumComponent* enumerator = open(vksObjectExpert);
    for (int pass = 0; pass < 2; ++pass) {
        _vksComponent2 records[3];
        // Zeroed so that an untouched third record can be told by its null name.
        memset(records, 0, sizeof records);
        ULONG fetched = 0;
        EXPECT_EQ(enumerator->Next(3, records, &fetched), S_FALSE);
        ASSERT_EQ(fetched, 2u);
        EXPECT_EQ(textOf(records[0].name), u"a");
        EXPECT_EQ(textOf(records[1].name), u"b");
        EXPECT_EQ(records[2].name, nullptr) << "the place after the last is not written";
        vksutilsFreeComponent2(&records[0]);
        vksutilsFreeComponent2(&records[1]);
        // At the end Next keeps answering S_FALSE with a count of 0 until Reset, which the second
        // pass relies on.
        EXPECT_EQ(enumerator->Next(3, records, &fetched), S_FALSE);
        EXPECT_EQ(fetched, 0u);
        EXPECT_EQ(enumerator->Reset(), S_OK);
    }
    // A batch that is filled exactly answers S_OK.
    _vksComponent2 records[2];
    ULONG fetched = 0;
    // S_OK although nothing is left after these two: the result tells whether the batch was
    // filled, not whether more follows.
    EXPECT_EQ(enumerator->Next(2, records, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    vksutilsFreeComponent2(&records[0]);
    vksutilsFreeComponent2(&records[1]);
    EXPECT_EQ(enumerator->Release(), 0u);
}

// The identifiers are fixed when the enumerator is made; each record is read
// when Next reaches it.
TEST_F(EnumeratorTest, ReadsEachRecordWhenItIsReachedFromTheSnapshotOfIdentifiers) {
    ASSERT_EQ(add(vksObjectExpert, u"removed", guidOf(1)), S_OK);
    ASSERT_EQ(add(vksObjectExpert, u"old form", guidOf(2)), S_OK);
    ASSERT_EQ(add(vksObjectExpert, u"retyped", guidOf(3)), S_OK);
    ASSERT_EQ(add(vksObjectExpert, u"kept", guidOf(4)), S_OK);
    IvksEnumComponent* enumerator = open(vksObjectExpert);
    EXPECT_EQ(registrar->UnregisterComponent(guidOf(1)), S_OK);
    ASSERT_EQ(add(vksObjectExpert, u"new form", guidOf(2)), S_OK);
    // The identifier stays in the snapshot but its record now has another type, so Next must
    // compare the type again when it reads the record.
    ASSERT_EQ(add(vksResourceExpert, u"retyped", guidOf(3)), S_OK);
    // Identifiers 0 and 9 sort before and after the ones in the snapshot, so an enumerator that
    // walked the live registry would show at least the second.
    ASSERT_EQ(add(vksObjectExpert, u"later", guidOf(0)), S_OK);
    ASSERT_EQ(add(vksObjectExpert, u"later too", guidOf(9)), S_OK);
    EXPECT_EQ(drain(enumerator), (Names{u"new form", u"kept"}));
    // Reset rewinds over the same identifiers and does not take a new snapshot, so the later
    // components stay out.
    EXPECT_EQ(enumerator->Reset(), S_OK);
    EXPECT_EQ(drain(enumerator), (Names{u"new form", u"kept"}));
    EXPECT_EQ(enumerator->Release(), 0u);
}

// The snapshot holds the identifiers of the type asked only: a component of
// another type then is not returned even when it is replaced by one of the
// type asked before Next reaches its place.
TEST_F(EnumeratorTest, TheSnapshotHoldsOnlyTheIdentifiersOfTheTypeAsked) {
    ASSERT_EQ(add(vksObjectExpert, u"expert", guidOf(1)), S_OK);
    ASSERT_EQ(add(vksResourceExpert, u"resource", guidOf(2)), S_OK);
    ASSERT_EQ(add(vksObjectExpert, u"expert too", guidOf(3)), S_OK);
    IvksEnumComponent* enumerator = open(vksObjectExpert);
    ASSERT_EQ(add(vksObjectExpert, u"retyped later", guidOf(2)), S_OK);
    EXPECT_EQ(drain(enumerator), (Names{u"expert", u"expert too"}));
    EXPECT_EQ(enumerator->Release(), 0u);
}

// A batch reads on past the components it passes over, whatever their
// number, and a later batch goes on where it stopped.
TEST_F(EnumeratorTest, ABatchPassesOverWhatIsGoneAndTheNextGoesOnWhereItStopped) {
    const char16_t* names[] = {u"a", u"b", u"c", u"d", u"e", u"f"};
    for (uint32_t i = 0; i < 6; ++i) ASSERT_EQ(add(vksObjectExpert, names[i], guidOf(i + 1)), S_OK);
    IvksEnumComponent* enumerator = open(vksObjectExpert);
    for (uint32_t gone : {1u, 2u, 4u})
        EXPECT_EQ(registrar->UnregisterComponent(guidOf(gone)), S_OK);
    _vksComponent2 records[2];
    ULONG fetched = 0;
    ASSERT_EQ(enumerator->Next(2, records, &fetched), S_OK);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(textOf(records[0].name), u"c");
    EXPECT_EQ(textOf(records[1].name), u"e");
    vksutilsFreeComponent2(&records[0]);
    vksutilsFreeComponent2(&records[1]);
    EXPECT_EQ(drain(enumerator), (Names{u"f"}));
    EXPECT_EQ(enumerator->Release(), 0u);
}

TEST_F(EnumeratorTest, ArgumentsAndTheOperationsItDoesNotOffer) {
    ASSERT_EQ(add(vksObjectExpert, u"a", guidOf(1)), S_OK);
    IvksEnumComponent* enumerator = open(vksObjectExpert);
    _vksComponent2 record;
    ULONG fetched = 7;
    EXPECT_EQ(enumerator->Next(1, nullptr, &fetched), E_POINTER);
    EXPECT_EQ(enumerator->Next(1, &record, nullptr), E_POINTER);
    EXPECT_EQ(enumerator->Next(0, &record, &fetched), E_INVALIDARG);
    // Refused calls leave the caller's count as it was.
    EXPECT_EQ(fetched, 7u);
    EXPECT_EQ(enumerator->Skip(1), E_NOTIMPL);
    IvksEnumComponent* copy = enumerator;
    EXPECT_EQ(enumerator->Clone(&copy), E_NOTIMPL);
    // None of these moved the cursor.
    EXPECT_EQ(drain(enumerator), (Names{u"a"}));
    EXPECT_EQ(registrar->EnumComponents(vksObjectExpert, nullptr), E_POINTER);
    EXPECT_EQ(enumerator->Release(), 0u);
}

TEST_F(EnumeratorTest, AnswersItsTwoInterfacesAndCountsItsReferences) {
    IvksEnumComponent* enumerator = open(vksObjectExpert);
    for (const IID* iid : {&IID_IUnknown, &IID_IvksEnumComponent}) {
        void* object = nullptr;
        ASSERT_EQ(enumerator->QueryInterface(*iid, &object), S_OK);
        EXPECT_EQ(object, static_cast<void*>(enumerator));
    }
    // Preset to a non-null pointer, to show that a refused interface clears the result.
    void* object = enumerator;
    EXPECT_EQ(enumerator->QueryInterface(IID_IvksRegistrar, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(enumerator->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // One reference from open and two from the successful queries make 3, so this is the fourth;
    // the refused queries added none.
    EXPECT_EQ(enumerator->AddRef(), 4u);
    for (ULONG left = 3; left > 0; --left) EXPECT_EQ(enumerator->Release(), left);
    EXPECT_EQ(enumerator->Release(), 0u);
}

TEST_F(EnumeratorTest, HoldsItsRegistrarUntilItGoes) {
    ASSERT_EQ(add(vksObjectExpert, u"a", guidOf(1)), S_OK);
    IvksEnumComponent* enumerator = open(vksObjectExpert);
    // Gives up the fixture's own reference, which leaves the enumerator's. The registrar must
    // survive the drain and go with the enumerator's last Release; the fixture's destructor then
    // sees the destroyed flag and does not release again.
    EXPECT_EQ(registrar->Release(), 1u);
    EXPECT_FALSE(destroyed.load());
    EXPECT_EQ(drain(enumerator), (Names{u"a"}));
    EXPECT_EQ(enumerator->Release(), 0u);
    EXPECT_TRUE(destroyed.load());
}

TEST_F(EnumeratorTest, AFailingScanSkipsEveryLookupOfNext) {
    ASSERT_EQ(add(vksObjectExpert, u"a", guidOf(1)), S_OK);
    IvksEnumComponent* enumerator = open(vksObjectExpert);
    // Set after opening, because EnumComponents scans as well and would fail. Next does not pass
    // E_FAIL on: it treats the failed lookup like a missing record, runs to the end and answers
    // S_FALSE with 0.
    registrar->scanResult = E_FAIL;
    _vksComponent2 record;
    ULONG fetched = 5;
    EXPECT_EQ(enumerator->Next(1, &record, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    registrar->scanResult = S_OK;
    EXPECT_EQ(enumerator->Release(), 0u);
}

}  // namespace
