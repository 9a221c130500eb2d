// CvksRegistrar: interfaces, reference count, registering, looking up and
// removing components, and the Scan hook.

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "record_support.h"
#include "registrar_fixture.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::guidOf;
using vks_test::literal;
using vks_test::makeRecord;
using vks_test::RegistrarTest;
using vks_test::textOf;

// Exercises a test registrar through its interface, mostly on one that the fixture makes for each
// test with a single reference. Each test must balance its own AddRef and Release calls, since the
// fixture's destructor expects its Release to be the last. Records go in pointing at the caller's
// strings and come out as copies on the module heap, which the test frees with
// vksutilsFreeComponent2. The registrar's scans counter shows when the Scan hook ran, and
// scanResult sets what the hook answers. The kept reference is tested on a registrar made by hand,
// because Release alone can no longer destroy that one.
TEST_F(RegistrarTest, AnswersItsThreeInterfacesWithOnePointerAndOneMoreReference) {
    IvksRegistrar2* primary = registrar;
    const IID* answered[] = {&IID_IUnknown, &IID_IvksRegistrar, &IID_IvksRegistrar2};
    ULONG expected = 1;
    for (const IID* iid : answered) {
        void* object = nullptr;
        ASSERT_EQ(registrar->QueryInterface(*iid, &object), S_OK);
        EXPECT_EQ(object, static_cast<void*>(primary));
        ++expected;
    }
    // The fixture's reference and three from QueryInterface make 4, so this answers 5. The four
    // releases then answer 4, 3, 2 and 1, which leaves the fixture's own.
    EXPECT_EQ(registrar->AddRef(), expected + 1);
    for (ULONG i = 0; i <= 3; ++i) EXPECT_EQ(registrar->Release(), expected - i);
}

TEST_F(RegistrarTest, RefusesOtherInterfaces) {
    const IID* refused[] = {&IID_IvksEnumComponent, &IID_IvksDidevurRegistrarEx,
                            &IID_IvksDynamicRegistrar, &IID_IvksDowngradeRegistrar};
    for (const IID* iid : refused) {
        // Starts out non-null, so the null found afterwards shows that a refusal clears the
        // caller's pointer.
        void* object = registrar;
        EXPECT_EQ(registrar->QueryInterface(*iid, &object), E_NOINTERFACE);
        EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(registrar->QueryInterface(IID_IvksRegistrar, nullptr), E_POINTER);
    // An answer of 2 means the count was still 1: none of the refused calls took a reference.
    EXPECT_EQ(registrar->AddRef(), 2u);
    EXPECT_EQ(registrar->Release(), 1u);
}

TEST_F(RegistrarTest, TheSettingsAreNotKeptHere) {
    // Both variables start with known contents, so the last two checks show that a refused getter
    // writes nothing through its pointer.
    WCHAR* text = literal(u"untouched");
    ULONG value = 77;
    EXPECT_EQ(registrar->GetConfigurationPath(&text), E_NOTIMPL);
    EXPECT_EQ(registrar->SetConfigurationPath(u"/c/x.vks"), E_NOTIMPL);
    EXPECT_EQ(registrar->GetSDKPath(&text), E_NOTIMPL);
    EXPECT_EQ(registrar->SetSDKPath(u"/c/sdk"), E_NOTIMPL);
    EXPECT_EQ(registrar->GetSchemaVersion(&value), E_NOTIMPL);
    EXPECT_EQ(registrar->SetSchemaVersion(3), E_NOTIMPL);
    EXPECT_EQ(registrar->GetStorageServerCacheSize(&value), E_NOTIMPL);
    EXPECT_EQ(registrar->SetStorageServerCacheSize(3), E_NOTIMPL);
    EXPECT_EQ(registrar->GetStorageClientCacheSize(&value), E_NOTIMPL);
    EXPECT_EQ(registrar->SetStorageClientCacheSize(3), E_NOTIMPL);
    EXPECT_EQ(textOf(text), u"untouched");
    EXPECT_EQ(value, 77u);
}

TEST_F(RegistrarTest, RefusesRecordsWithoutNameFileOrIdentifier) {
    const GUID null = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    // Each record lacks exactly one thing and is otherwise complete, so each refusal has a single
    // possible cause.
    _vksComponent2 noName = makeRecord(vksObjectExpert, u"x", guidOf(1));
    noName.name = nullptr;
    _vksComponent2 noFile = makeRecord(vksObjectExpert, u"x", guidOf(2));
    noFile.fileName = nullptr;
    _vksComponent2 noIdentifier = makeRecord(vksObjectExpert, u"x", null);
    _vksComponent2* refused[] = {nullptr, &noName, &noFile, &noIdentifier};
    for (_vksComponent2* record : refused) {
        EXPECT_EQ(registrar->RegisterComponent(record), E_POINTER);
    }
    // This has to be read before namesOfType, because EnumComponents scans as well and would raise
    // the count.
    EXPECT_EQ(registrar->scans.load(), 0) << "arguments are checked before Scan";
    EXPECT_TRUE(namesOfType(vksObjectExpert).empty());
}

TEST_F(RegistrarTest, KeepsItsOwnCopyOfWhatIsRegistered) {
    WCHAR name[] = u"Expert";
    _vksComponent2 record = makeRecord(vksObjectExpert, u"", guidOf(4));
    record.name = name;
    ASSERT_EQ(registrar->RegisterComponent(&record), S_OK);
    // Changes the caller's buffer after registering. A registry that had kept the pointer would
    // now answer "Xxpert".
    name[0] = u'X';
    _vksComponent2 found;
    ASSERT_EQ(registrar->GetComponent(guidOf(4), &found), S_OK);
    EXPECT_EQ(textOf(found.name), u"Expert");
    EXPECT_EQ(found.detail.expert.value1, 0xDEADu);
    EXPECT_EQ(found.reserved64, record.reserved64);
    // Each lookup hands out a copy of its own.
    _vksComponent2 again;
    ASSERT_EQ(registrar->GetComponent(guidOf(4), &again), S_OK);
    // If the two records shared a string, the two calls below would free it twice.
    EXPECT_NE(again.name, found.name);
    vksutilsFreeComponent2(&found);
    vksutilsFreeComponent2(&again);
}

// The identifier alone is the key. The second record has another type, so the replacement must
// also take the first out of the enumeration of its old type.
TEST_F(RegistrarTest, ASecondRecordOfOneIdentifierReplacesTheFirst) {
    ASSERT_EQ(add(vksObjectExpert, u"first", guidOf(5)), S_OK);
    ASSERT_EQ(add(vksResourceExpert, u"second", guidOf(5)), S_OK);
    EXPECT_EQ(nameOf(guidOf(5)), u"second");
    EXPECT_TRUE(namesOfType(vksObjectExpert).empty());
    EXPECT_EQ(namesOfType(vksResourceExpert), std::vector<std::u16string>{u"second"});
}

TEST_F(RegistrarTest, LookingUpAnUnknownIdentifierLeavesTheRecordAlone) {
    ASSERT_EQ(add(vksObjectExpert, u"known", guidOf(6)), S_OK);
    _vksComponent2 record;
    // A recognizable pattern in every byte, so that any write to the record shows up in the memcmp
    // below.
    memset(&record, 0x5A, sizeof record);
    _vksComponent2 before;
    memcpy(&before, &record, sizeof record);
    // This identifier differs from the registered one only in its last byte, so a lookup comparing
    // just Data1 would wrongly find it. After E_INVALIDARG the record still holds whatever the
    // caller had in it, so it must not go to vksutilsFreeComponent2.
    EXPECT_EQ(registrar->GetComponent(guidOf(6, 1), &record), E_INVALIDARG);
    EXPECT_EQ(memcmp(&record, &before, sizeof record), 0);
    EXPECT_EQ(registrar->GetComponent(guidOf(6), nullptr), E_POINTER);
}

TEST_F(RegistrarTest, UnregisteringRemovesOnlyThatIdentifierAndNeverFails) {
    ASSERT_EQ(add(vksObjectExpert, u"stays", guidOf(7)), S_OK);
    ASSERT_EQ(add(vksObjectExpert, u"goes", guidOf(8)), S_OK);
    EXPECT_EQ(registrar->UnregisterComponent(guidOf(8)), S_OK);
    // Removing what is already gone, or was never there, also answers S_OK. The result therefore
    // does not tell a caller whether anything was removed.
    EXPECT_EQ(registrar->UnregisterComponent(guidOf(8)), S_OK);
    EXPECT_EQ(registrar->UnregisterComponent(guidOf(99)), S_OK);
    EXPECT_EQ(nameOf(guidOf(8)), u"<none>");
    EXPECT_EQ(nameOf(guidOf(7)), u"stays");
}

// A failing Scan stops every operation that calls it, before anything is
// read or changed, and its result is what the caller gets.
TEST_F(RegistrarTest, AFailingScanStopsEveryOperationWithItsResult) {
    ASSERT_EQ(add(vksObjectExpert, u"present", guidOf(10)), S_OK);
    // The set top bit makes this a failure, and no other check here expects this value, so getting
    // it back shows that Scan's own result was passed on.
    const HRESULT failure = static_cast<HRESULT>(0x80041234);
    registrar->scanResult = failure;

    _vksComponent2 record = makeRecord(vksObjectExpert, u"new", guidOf(11));
    EXPECT_EQ(registrar->RegisterComponent(&record), failure);
    EXPECT_EQ(registrar->UnregisterComponent(guidOf(10)), failure);
    _vksComponent2 found;
    memset(&found, 0, sizeof found);
    EXPECT_EQ(registrar->GetComponent(guidOf(10), &found), failure);
    EXPECT_EQ(found.name, nullptr);
    // Deliberately not null: EnumComponents has to clear the pointer even when Scan stops it, or a
    // caller could release garbage.
    IvksEnumComponent* enumerator = reinterpret_cast<IvksEnumComponent*>(&found);
    EXPECT_EQ(registrar->EnumComponents(vksObjectExpert, &enumerator), failure);
    EXPECT_EQ(enumerator, nullptr);

    // A success other than S_OK lets the operations through.
    registrar->scanResult = S_FALSE;
    // Finding this one shows that the stopped UnregisterComponent removed nothing; the next line
    // shows that the stopped RegisterComponent added nothing.
    EXPECT_EQ(nameOf(guidOf(10)), u"present");
    EXPECT_EQ(nameOf(guidOf(11)), u"<none>");
}

TEST_F(RegistrarTest, EveryOperationOnTheRegistryScansFirst) {
    ASSERT_EQ(add(vksObjectExpert, u"one", guidOf(12)), S_OK);
    EXPECT_EQ(registrar->scans.load(), 1);
    EXPECT_EQ(nameOf(guidOf(12)), u"one");
    EXPECT_EQ(registrar->scans.load(), 2);
    // The identifier is unknown, yet the hook runs: Scan comes before the registry is searched.
    EXPECT_EQ(registrar->UnregisterComponent(guidOf(13)), S_OK);
    EXPECT_EQ(registrar->scans.load(), 3);
    // EnumComponents once, then each lookup of Next once.
    EXPECT_EQ(namesOfType(vksObjectExpert), std::vector<std::u16string>{u"one"});
    // 3 so far, 1 for EnumComponents and 1 for looking up the single record make 5. The Next that
    // finds nothing left looks nothing up and so does not scan.
    EXPECT_EQ(registrar->scans.load(), 5);
}

// What derived registrars use: insert, look up in place, walk, remove.
TEST_F(RegistrarTest, TheRegistryCallsOfDerivedRegistrars) {
    const _vksComponent2 record = makeRecord(vksDataDictionary, u"dd", guidOf(20));
    // The registrar takes ownership of the component through the unique_ptr, so the test must not
    // delete it.
    registrar->InsertComponent(std::unique_ptr<CvksComponent>(new CvksComponent(record, false)));
    // The callback gets the registered component itself, not a copy: makeRecord set
    // fragmentRegistered to 23, and the walk below must read 0.
    bool seen = registrar->WithComponent(guidOf(20), [](CvksComponent& component) {
        component.detail.dictionary.fragmentRegistered = 0;
    });
    EXPECT_TRUE(seen);
    // For an unknown identifier the callback must not run at all, and the false result is the only
    // sign of it.
    EXPECT_FALSE(registrar->WithComponent(guidOf(21), [](CvksComponent&) { FAIL(); }));
    int visited = 0;
    registrar->ForEachComponent([&](CvksComponent& component) {
        ++visited;
        EXPECT_EQ(component.detail.dictionary.fragmentRegistered, 0u);
    });
    EXPECT_EQ(visited, 1);
    registrar->RemoveComponent(guidOf(20));
    // A second removal must be harmless, since RemoveComponent gives no result to check.
    registrar->RemoveComponent(guidOf(20));
    EXPECT_EQ(nameOf(guidOf(20)), u"<none>");
    EXPECT_EQ(registrar->scans.load(), 1) << "only the lookup of nameOf scanned";
}

// A component that keeps its name for good: registering and replacing it
// leaves the name (and a resource expert's pnp) behind on purpose, which the
// leak checker's suppression of that one case accepts.
TEST_F(RegistrarTest, AMotionExpertLeavesItsNameBehindWhenItGoes) {
    ASSERT_EQ(add(vksResourceExpert, u"Motion Resource Expert", guidOf(30)), S_OK);
    // Replaces the first component with one of the same name, so the replaced one goes while its
    // successor is registered.
    ASSERT_EQ(add(vksResourceExpert, u"Motion Resource Expert", guidOf(30)), S_OK);
    // Stays registered to the end, so it goes with the registrar when the fixture drops the last
    // reference. That is a third way to go, beside being replaced and being unregistered.
    ASSERT_EQ(add(vksObjectExpert, u"Motion Expert", guidOf(31)), S_OK);
    EXPECT_EQ(registrar->UnregisterComponent(guidOf(30)), S_OK);
    EXPECT_EQ(nameOf(guidOf(31)), u"Motion Expert");
}

// A kept reference is the holder's alone: however often callers release,
// the count stops at it, each Release too many answers that count and says
// so once, and the object stays whole.
TEST(KeptReference, StopsTheCountAndEveryReleaseTooManyIsTracedOnce) {
    vks_test::TempRoot root;
    root.writeFile("/c/zq-rt/system/vkstrace.txt", "1");
    std::atomic<bool> destroyed{false};
    vks_test::TestRegistrar* made = new vks_test::TestRegistrar(&destroyed);
    IvksRegistrar2* registrar = made;
    registrar->AddRef();
    // Turns the reference just taken into the kept one without raising the count, which is why the
    // next AddRef answers 2 and not 3.
    made->KeepReference();
    EXPECT_EQ(registrar->AddRef(), 2u);  // a caller's

    testing::internal::CaptureStdout();
    // Gives back the caller's reference, 2 to 1. This release is legitimate, so its output is
    // captured separately and must be empty.
    EXPECT_EQ(registrar->Release(), 1u);
    const std::string quiet = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    // From here on only the kept reference is left, so both releases are refused and answer 1
    // instead of 0.
    EXPECT_EQ(registrar->Release(), 1u);
    EXPECT_EQ(registrar->Release(), 1u);
    const std::string refused = testing::internal::GetCapturedStdout();

    EXPECT_EQ(quiet, "");
    size_t lines = 0;
    // Counts occurrences of the word rather than line ends, so the total is 2 only if each refused
    // release prints it exactly once.
    for (size_t at = refused.find("refused"); at != std::string::npos;
         at = refused.find("refused", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 2u) << refused;
    EXPECT_FALSE(destroyed.load());
    // Registering and counting must still work after the refused releases: the count goes from 1
    // to 2 and back, as if they had not happened.
    _vksComponent2 record = makeRecord(vksDataDictionary, u"dd", guidOf(1));
    EXPECT_EQ(registrar->RegisterComponent(&record), S_OK);
    EXPECT_EQ(registrar->AddRef(), 2u);
    EXPECT_EQ(registrar->Release(), 1u);
    delete made;  // only its holder may end it
    EXPECT_TRUE(destroyed.load());
}

}  // namespace
