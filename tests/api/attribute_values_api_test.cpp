// One attribute value of a store object as text, and written from text,
// against a small in-memory store: every type, every failing step, an
// exhausted heap, and misbehaving objects.  Each call must give back every
// reference it took and free every string it received.

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "fake_store.h"
#include "heap_ledger.h"
#include "vksutils/vksobject.h"
#include "vksutils/vksutils.h"

// Tests set up a Store, send an attribute through readValue or writeValue, and compare the result
// code, the text and, where order matters, the log of calls the store received. Both helpers also
// compare reference counts and live heap blocks around the call, so a test that uses them checks
// for leaks without saying so. One Script per Store steers its fakes: success sets the answer of
// calls that work, failAt picks the step that fails, and calls() gives the log. The functions
// declared here have C linkage and are defined in c_store_object.c; the last two tests use them to
// cross between C and C++ in both directions.
extern "C" IvksObject* vksTestCObject(void);
extern "C" ULONG vksTestCReferences(void);
extern "C" HRESULT vksTestReadThroughC(IvksObject* object, uint16_t attr, int32_t* value,
                                       ULONG* referenceCount);

namespace {

using vks_test::FakeClass;
using vks_test::FakeObject;
using vks_test::Script;

const GUID k_ObjectId = {0x11111111, 0x1111, 0x1111, {1, 1, 1, 1, 1, 1, 1, 1}};
// The first three fields print as whole numbers and the last eight bytes one by one, with a dash
// after the second. This value therefore reads as k_TargetText: F43DF301, FF3D, 11D2, BFF4,
// 006097B78002.
const GUID k_TargetId = {
    0xF43DF301, 0xFF3D, 0x11D2, {0xBF, 0xF4, 0x00, 0x60, 0x97, 0xB7, 0x80, 0x02}};
// All sixteen bytes differ, so a byte that is swapped, dropped or repeated shows up in
// k_OtherText.
const GUID k_OtherId = {
    0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
const char16_t k_TargetText[] = u"{F43DF301-FF3D-11D2-BFF4-006097B78002}";
const char16_t k_OtherText[] = u"{00112233-4455-6677-8899-AABBCCDDEEFF}";
const char16_t k_ZeroText[] = u"{00000000-0000-0000-0000-000000000000}";

// Attribute identifiers of the store, one or more per type.
enum : uint16_t {
    // The values count up from 1 and appear in the expected call logs: k_Reference is 5 and is
    // logged as meta5, k_ReferenceArray is 12 and is logged as meta12. Inserting an entry in the
    // middle shifts those logs.
    k_I32 = 1,
    k_U32,
    k_F64,
    k_String,
    k_Reference,
    k_Guid,
    k_Blob,
    k_I32Array,
    k_U32Array,
    k_F64Array,
    k_StringArray,
    k_ReferenceArray,
    k_GuidArray,
    k_FastReference,
    k_Unspecified,
    k_BadType,
    k_NullString,
    k_NullReference,
    k_EmptyI32Array,
    k_EmptyReferenceArray,
    k_Undefined = 0x1FFF,  // no meta-attribute
};

// The store of one scenario: an object, its class, and two objects that it
// refers to.
struct Store {
    // Members are initialised in declaration order, so the script must stay first: the fakes below
    // are constructed from it.
    Script script;
    FakeClass objectClass{script};
    FakeObject object{script, "object", k_ObjectId, &objectClass};
    FakeObject target{script, "target", k_TargetId};
    FakeObject other{script, "other", k_OtherId};

    Store() {
        // The type is held as a plain integer because the table also carries 99, which reaches the
        // class through the cast in the loop below.
        const struct {
            uint16_t attr;
            uint32_t type;
        } types[] = {
            {k_I32, vksI32Type},
            {k_U32, vksU32Type},
            {k_F64, vksF64Type},
            {k_String, vksStringType},
            {k_Reference, vksReferenceType},
            {k_Guid, vksGuidType},
            {k_Blob, vksBlobType},
            {k_I32Array, vksI32ArrayType},
            {k_U32Array, vksU32ArrayType},
            {k_F64Array, vksF64ArrayType},
            {k_StringArray, vksStringArrayType},
            {k_ReferenceArray, vksReferenceArrayType},
            {k_GuidArray, vksGuidArrayType},
            {k_FastReference, vksFastReferenceType},
            {k_Unspecified, vksUnspecifiedType},
            {k_BadType, 99},
            {k_NullString, vksStringType},
            {k_NullReference, vksReferenceType},
            {k_EmptyI32Array, vksI32ArrayType},
            {k_EmptyReferenceArray, vksReferenceArrayType},
        };
        for (const auto& t : types)
            objectClass.define(t.attr, static_cast<vksAttributeType>(t.type));
        // The values sit where formatting can go wrong. 4294967295, for instance, would read as -1
        // if it were treated as signed. k_NullString and k_NullReference have a type but are given
        // no value here.
        object.i32[k_I32] = -5;
        object.u32[k_U32] = 4294967295u;
        object.f64[k_F64] = 0.1;
        object.string[k_String] = u"h\u00E9llo, w\u20ACrld";
        object.reference[k_Reference] = &target;
        object.guid[k_Guid] = k_OtherId;
        object.i32Array[k_I32Array] = {1, -2, 3};
        object.u32Array[k_U32Array] = {0, 4294967295u};
        object.f64Array[k_F64Array] = {0.5, 1e-05, 1e20};
        // Elements are joined without quoting, so a comma inside one and an empty one at the end
        // both show: the three strings a, "b,c" and "" read as {a,b,c,}.
        object.stringArray[k_StringArray] = {u"a", u"b,c", u""};
        // The null comes first, so a reader that stopped at a null entry would lose both objects
        // after it.
        object.referenceArray[k_ReferenceArray] = {nullptr, &target, &other};
        object.guidArray[k_GuidArray] = {k_TargetId, k_OtherId};
        object.i32Array[k_EmptyI32Array] = {};
        object.referenceArray[k_EmptyReferenceArray] = {};
    }

    // One reference per object is the resting state. A higher count means that a call kept a
    // reference, a lower one that it released too often.
    bool balanced() const {
        return objectClass.balanced() && object.references() == 1 && target.references() == 1 &&
               other.references() == 1;
    }
};

// What a read handed out.  The out-pointer starts at a sentinel, so that a
// read that must leave it alone can be told from one that stored null.
struct Read {
    HRESULT result = S_OK;
    bool handed = false;  // the out-pointer was written
    bool null = false;    // ...with a null text
    std::u16string text;
};

// Only the address of this array is compared, never its contents. It is not const because the
// out-parameter is a pointer to writable text.
WCHAR g_sentinel[] = u"untouched";

// Reads an attribute and checks that the store and the heap are as before.
Read readValue(Store& store, uint16_t attr) {
    // Counted before the call, so that blocks already live cancel out and only what this read
    // leaves behind makes a difference.
    const size_t liveBefore = vks_test::liveHeapBlocks();
    WCHAR* text = g_sentinel;
    Read read;
    read.result = vksGetAttributeValueAsString(&store.object, attr, &text);
    read.handed = text != g_sentinel;
    read.null = read.handed && text == nullptr;
    if (read.handed && text != nullptr) {
        // The text belongs to the caller. It is copied first and then freed, because the heap
        // comparison below expects the block to be gone.
        read.text = text;
        vksFree(text);
    }
    // These are EXPECT checks because gtest's fatal ASSERT forms need a function that returns
    // void.
    EXPECT_TRUE(store.balanced()) << store.script.calls();
    EXPECT_EQ(vks_test::liveHeapBlocks(), liveBefore) << store.script.calls();
    EXPECT_EQ(vks_test::strayHeapFrees(), 0u);
    return read;
}

// Sets an attribute from text with the same balance checks as readValue. Nothing is handed out, so
// the heap must match without any free here.
HRESULT writeValue(Store& store, uint16_t attr, const WCHAR* text) {
    const size_t liveBefore = vks_test::liveHeapBlocks();
    const HRESULT result = vksSetAttributeValueFromString(&store.object, attr, text);
    EXPECT_TRUE(store.balanced()) << store.script.calls();
    EXPECT_EQ(vks_test::liveHeapBlocks(), liveBefore);
    return result;
}

// These cases serve the plain reads, the failing steps and the exhausted heap alike, so a new row
// is tested in all three ways. Arrays are braced and separated by bare commas. A null reference
// reads as the zero GUID when it stands alone but as NULL inside an array.
const struct TextCase {
    uint16_t attr;
    std::u16string text;
} k_TextCases[] = {
    {k_I32, u"-5"},
    {k_U32, u"4294967295"},
    {k_F64, u"0.1"},
    {k_String, u"h\u00E9llo, w\u20ACrld"},
    {k_Reference, k_TargetText},
    {k_NullReference, k_ZeroText},
    {k_Guid, k_OtherText},
    {k_I32Array, u"{1,-2,3}"},
    {k_EmptyI32Array, u"{}"},
    {k_U32Array, u"{0,4294967295}"},
    {k_F64Array, u"{0.5,1e-05,1e+20}"},
    {k_StringArray, u"{a,b,c,}"},
    {k_ReferenceArray, std::u16string(u"{NULL,") + k_TargetText + u"," + k_OtherText + u"}"},
    {k_EmptyReferenceArray, u"{}"},
    {k_GuidArray, std::u16string(u"{") + k_TargetText + u"," + k_OtherText + u"}"},
};

TEST(AttributeValueAsString, WritesEveryTypeWithAText) {
    for (const TextCase& c : k_TextCases) {
        SCOPED_TRACE(c.attr);
        Store store;
        const Read read = readValue(store, c.attr);
        EXPECT_EQ(read.result, S_OK);
        EXPECT_TRUE(read.handed);
        EXPECT_EQ(read.text, c.text);
    }
}

TEST(AttributeValueAsString, ReadsANullStringAsANullText) {
    Store store;
    const Read read = readValue(store, k_NullString);
    EXPECT_EQ(read.result, S_OK);
    // The text member is empty for a null text and for an empty string alike, so the null flag has
    // to tell them apart.
    EXPECT_TRUE(read.null);
}

TEST(AttributeValueAsString, RefusesTypesWithoutText) {
    for (uint16_t attr : {k_Blob, k_FastReference, k_Unspecified, k_BadType}) {
        SCOPED_TRACE(attr);
        Store store;
        const Read read = readValue(store, attr);
        EXPECT_EQ(read.result, E_FAIL);
        EXPECT_FALSE(read.handed);
        // The log ends with the releases right after the type is known: no getter is called for a
        // type that has no text.
        EXPECT_EQ(store.script.calls(), "GetClass GetMetaAttribute GetAttributeType Release(meta" +
                                            std::to_string(attr) + ") Release(class)");
    }
}

TEST(AttributeValueAsString, PassesTheObjectsAnswersOn) {
    Store store;
    // S_FALSE is a success code, so the text must still be delivered and the code itself must
    // survive instead of turning into S_OK.
    store.script.success = S_FALSE;
    Read read = readValue(store, k_I32);
    EXPECT_EQ(read.result, S_FALSE);
    EXPECT_EQ(read.text, u"-5");
    read = readValue(store, k_EmptyI32Array);
    EXPECT_EQ(read.result, S_FALSE);
    EXPECT_EQ(read.text, u"{}");
    // An attribute the class does not know: the class's answer.
    store.script.success = S_OK;
    read = readValue(store, k_Undefined);
    EXPECT_EQ(read.result, E_INVALIDARG);
    EXPECT_FALSE(read.handed);
}

TEST(AttributeValueAsString, ReleasesInOrderAsSoonAsDone) {
    Store store;
    readValue(store, k_Reference);
    // The target is released as soon as its ID is read, then the meta-attribute, then the class,
    // in reverse order of being obtained.
    EXPECT_EQ(store.script.calls(),
              "GetClass GetMetaAttribute GetAttributeType GetReference GetID(target) "
              "Release(target) Release(meta5) Release(class)");
    // GetReferenceArray shows up twice because the size has to be known before a buffer can be
    // filled; vksTestReadThroughC shows the form that asks for the count alone. The null entry
    // causes neither a GetID nor a Release.
    Store arrays;
    readValue(arrays, k_ReferenceArray);
    EXPECT_EQ(arrays.script.calls(),
              "GetClass GetMetaAttribute GetAttributeType GetReferenceArray GetReferenceArray "
              "GetID(target) Release(target) GetID(other) Release(other) Release(meta12) "
              "Release(class)");
}

// Each call that can fail is made to fail in turn: its answer is the result,
// nothing is handed out, and everything obtained before it is given back.
TEST(AttributeValueAsString, FailsCleanlyAtEachStep) {
    // These two are missing from k_TextCases, one having a null text and the other no text at all,
    // but their calls can fail as well.
    std::vector<uint16_t> attrs = {k_NullString, k_Blob};
    for (const TextCase& c : k_TextCases) attrs.push_back(c.attr);
    for (uint16_t attr : attrs) {
        // An undisturbed read counts the steps first, so the loop below covers each of them even
        // if the number of calls per type changes.
        Store reference;
        readValue(reference, attr);
        const int steps = reference.script.steps;
        for (int failAt = 1; failAt <= steps; ++failAt) {
            SCOPED_TRACE("attribute " + std::to_string(attr) + ", step " + std::to_string(failAt));
            Store store;
            store.script.failAt = failAt;
            const Read read = readValue(store, attr);
            // The expected code is computed from the step number, so the answer of the failing
            // step has to come through unchanged.
            EXPECT_EQ(read.result, Script::failureOf(failAt)) << store.script.calls();
            EXPECT_FALSE(read.handed);
        }
    }
}

TEST(AttributeValueAsString, AnswersOutOfMemoryWhenTheHeapRunsOut) {
    for (const TextCase& c : k_TextCases) {
        // The loop has no fixed end, since the number of allocations differs by type. If a read
        // makes two, failing the first and the second must each give E_OUTOFMEMORY; the third
        // round finds only two made, expects the full text and stops.
        for (uint32_t failing = 1;; ++failing) {
            SCOPED_TRACE("attribute " + std::to_string(c.attr) + ", allocation " +
                         std::to_string(failing));
            Store store;
            const uint32_t before = vks_test::heapAllocations();
            // Armed only once the Store is built and disarmed right after the read, so the failure
            // can hit nothing but the call under test.
            vks_test::failHeapAllocation(failing);
            const Read read = readValue(store, c.attr);
            vks_test::failHeapAllocation(0);
            // This relies on the counter including the refused allocation. Otherwise a read that
            // failed on its last allocation would look like one that never got that far.
            if (vks_test::heapAllocations() - before < failing) {
                EXPECT_EQ(read.text, c.text);
                break;
            }
            EXPECT_EQ(read.result, E_OUTOFMEMORY);
            EXPECT_FALSE(read.handed);
        }
    }
}

TEST(AttributeValueAsString, TrustsNoCountBeyondItsBuffer) {
    Store fewer;
    // The fake now fills in one element fewer than it announced. The text must follow what
    // arrived, so {1,-2,3} shrinks to {1,-2}, and the slot left unfilled must not be read.
    fewer.object.fillFewerBy = 1;
    EXPECT_EQ(readValue(fewer, k_I32Array).text, u"{1,-2}");
    EXPECT_EQ(readValue(fewer, k_ReferenceArray).text,
              std::u16string(u"{NULL,") + k_TargetText + u"}");
    // The element that goes missing is the empty string, so only the trailing comma disappears.
    EXPECT_EQ(readValue(fewer, k_StringArray).text, u"{a,b,c}");

    Store more;
    // A count that is 1000 too high must not lead the reader past the end of its buffer: three
    // numbers still come out as three.
    more.object.claimMoreBy = 1000;
    EXPECT_EQ(readValue(more, k_I32Array).text, u"{1,-2,3}");
    EXPECT_EQ(readValue(more, k_StringArray).text, u"{a,b,c,}");
    EXPECT_EQ(readValue(more, k_ReferenceArray).result, S_OK);
}

TEST(AttributeValueAsString, RefusesNullPointersAndAClasslessObject) {
    Store store;
    WCHAR* text = g_sentinel;
    EXPECT_EQ(vksGetAttributeValueAsString(nullptr, k_I32, &text), E_POINTER);
    EXPECT_EQ(text, g_sentinel);
    EXPECT_EQ(vksGetAttributeValueAsString(&store.object, k_I32, nullptr), E_POINTER);
    // An empty log proves that both pointers are checked before the object is called at all.
    EXPECT_TRUE(store.script.log.empty());

    // Without a class there is nothing to ask for the attribute's type, so the read ends in E_FAIL
    // and leaves the out-pointer alone.
    store.object.nullClass = true;
    const Read read = readValue(store, k_I32);
    EXPECT_EQ(read.result, E_FAIL);
    EXPECT_FALSE(read.handed);
}

TEST(AttributeValueFromString, ParsesAndSetsEachScalarType) {
    Store store;
    // Leading blanks are skipped and parsing stops at the first character that is not a digit,
    // which leaves -12.
    EXPECT_EQ(writeValue(store, k_I32, u"  -12abc"), S_OK);
    EXPECT_EQ(store.object.i32[k_I32], -12);
    // A minus sign is accepted for an unsigned value and wraps round: -1 becomes 4294967295.
    EXPECT_EQ(writeValue(store, k_U32, u"-1"), S_OK);
    EXPECT_EQ(store.object.u32[k_U32], 4294967295u);
    EXPECT_EQ(writeValue(store, k_F64, u"2.5e3"), S_OK);
    EXPECT_EQ(store.object.f64[k_F64], 2500.0);
    EXPECT_EQ(writeValue(store, k_String, u"new, text"), S_OK);
    EXPECT_EQ(store.object.string[k_String], u"new, text");
    // Braces are optional and lower-case digits are accepted. An opening brace without its closing
    // one, tried below, gives the zero GUID instead.
    EXPECT_EQ(writeValue(store, k_Guid, u"f43df301-ff3d-11d2-bff4-006097b78002"), S_OK);
    EXPECT_EQ(memcmp(&store.object.guid[k_Guid], &k_TargetId, sizeof(GUID)), 0);

    // Text that does not parse sets what the parsers give for it.
    EXPECT_EQ(writeValue(store, k_I32, u"abc"), S_OK);
    EXPECT_EQ(store.object.i32[k_I32], 0);
    EXPECT_EQ(writeValue(store, k_I32, nullptr), S_OK);
    EXPECT_EQ(store.object.i32[k_I32], 0);
    EXPECT_EQ(writeValue(store, k_Guid, u"{F43DF301-FF3D-11D2-BFF4-006097B78002"), S_OK);
    const GUID zero = {};
    EXPECT_EQ(memcmp(&store.object.guid[k_Guid], &zero, sizeof(GUID)), 0);
    // A null text is passed on as a null string; it is not turned into an empty one.
    EXPECT_EQ(writeValue(store, k_String, nullptr), S_OK);
    EXPECT_TRUE(store.object.nullStringSet);

    Store ordered;
    writeValue(ordered, k_U32, u"7");
    // The setter runs while the meta-attribute and the class are still held, and both are released
    // after it.
    EXPECT_EQ(ordered.script.calls(),
              "GetClass GetMetaAttribute GetAttributeType SetU32 Release(meta2) Release(class)");
}

// Writing covers fewer types than reading: a reference and the arrays listed here have a text when
// read but are refused here, even though the text is a well-formed GUID.
TEST(AttributeValueFromString, RefusesTypesWithoutATextFormAndSetsNothing) {
    for (uint16_t attr : {k_Reference, k_Blob, k_I32Array, k_StringArray, k_ReferenceArray,
                          k_GuidArray, k_FastReference, k_Unspecified, k_BadType}) {
        SCOPED_TRACE(attr);
        Store store;
        EXPECT_EQ(writeValue(store, attr, u"{F43DF301-FF3D-11D2-BFF4-006097B78002}"), E_FAIL);
        // Setters are logged under names that begin with Set, as in SetU32, so one search covers
        // them all.
        EXPECT_EQ(store.script.calls().find("Set"), std::string::npos) << store.script.calls();
    }
}

TEST(AttributeValueFromString, PassesEachFailureOnAndReleasesEverything) {
    for (uint16_t attr : {k_I32, k_U32, k_F64, k_String, k_Guid}) {
        // The four steps are GetClass, GetMetaAttribute, GetAttributeType and the setter. The text
        // 1 is no GUID, yet the fourth step is still reached for k_Guid because a failed parse
        // does not stop the write.
        for (int failAt = 1; failAt <= 4; ++failAt) {
            SCOPED_TRACE("attribute " + std::to_string(attr) + ", step " + std::to_string(failAt));
            Store store;
            store.script.failAt = failAt;
            EXPECT_EQ(writeValue(store, attr, u"1"), Script::failureOf(failAt));
        }
    }
    Store store;
    store.script.success = S_FALSE;
    EXPECT_EQ(writeValue(store, k_I32, u"1"), S_FALSE);
    EXPECT_EQ(writeValue(store, k_Undefined, u"1"), E_INVALIDARG);
    // Called directly because writeValue always passes the address of a store's object.
    EXPECT_EQ(vksSetAttributeValueFromString(nullptr, k_I32, u"1"), E_POINTER);
    store.object.nullClass = true;
    EXPECT_EQ(writeValue(store, k_I32, u"1"), E_FAIL);
}

// The vtable structs of the header match the C++ interfaces slot by slot: a
// store object written in C serves the value functions.  The undefined
// behaviour sanitizer's check of dynamic types cannot follow calls into an
// object without C++ type information, so that leg leaves this one out.
TEST(AttributeValues, WorkOnAnObjectWrittenInC) {
#if defined(VKS_LEG_ASAN)
    GTEST_SKIP() << "objects written in C carry no C++ type information for the vptr check";
#endif
    // The object and its value are static in the C file. The first read must therefore come before
    // the write, while the value is still -5.
    IvksObject* object = vksTestCObject();
    WCHAR* text = nullptr;
    ASSERT_EQ(vksGetAttributeValueAsString(object, 7, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"-5");
    vksFree(text);
    EXPECT_EQ(vksSetAttributeValueFromString(object, 7, u"42"), S_OK);
    ASSERT_EQ(vksGetAttributeValueAsString(object, 7, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"42");
    vksFree(text);
    // Attribute 8 is refused by the class, so text is not written and still holds the freed
    // pointer; it must not be used after this.
    EXPECT_EQ(vksGetAttributeValueAsString(object, 8, &text), E_INVALIDARG);
    // The C object's counter rests at 0, not at 1 as a FakeObject's does, because vksTestCObject
    // hands out its pointer without adding a reference.
    EXPECT_EQ(vksTestCReferences(), 0u);
}

// ...and a C caller reaches the right methods of an object written in C++.
TEST(AttributeValues, ObjectInterfacesServeCCallers) {
    Store store;
    // The array is stored under the i32 attribute on purpose: the C function uses one attribute
    // for both GetI32 and GetReferenceArray.
    store.object.referenceArray[k_I32] = {&store.target, nullptr};
    int32_t value = 0;
    ULONG count = 0;
    EXPECT_EQ(vksTestReadThroughC(&store.object, k_I32, &value, &count), S_OK);
    EXPECT_EQ(value, -5);
    // The null entry counts too. Only the count is asked for, so no reference to the target is
    // handed out and the balance check below still holds.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(store.script.calls(),
              "GetClass GetMetaAttribute GetAttributeType GetI32 GetReferenceArray "
              "Release(meta1) Release(class)");
    EXPECT_TRUE(store.balanced());
}

}  // namespace
