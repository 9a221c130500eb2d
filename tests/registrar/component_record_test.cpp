// Deep copies and releases of component records.

#include <gtest/gtest.h>
#include <string.h>

#include "record_support.h"
#include "registrar/component_record.h"
#include "support/allocation_fault.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::AllocationFault;
using vks_test::makeRecord;
using vks_test::ownsNoStrings;
using vks_test::textOf;

// Copies component records with CopyComponentRecord, compares them with their source and frees
// them again. Both parameterized tests run over one table that gives, for each record type, the
// number of blocks a copy allocates. The first checks that number on a copy that succeeds; the
// second makes one allocation after another fail and uses the number to confirm that each was
// tried. AllocationFault does the counting and the failing, and is given 0 where a test only
// counts.
struct TypeCase {
    const char* label;
    _vksComponentType type;
    uint32_t strings;  // how many blocks a copy allocates
};

// The name and the file name make 2 blocks for each type. A resource expert adds its pnp text,
// giving 3, and a dictionary its prefix and two reserved texts, giving 5. The last three rows are
// values without a case of their own in the switch below.
const TypeCase k_TypeCases[] = {
    {"DataDictionary", vksDataDictionary, 5},
    {"ObjectExpert", vksObjectExpert, 2},
    {"ResourceExpert", vksResourceExpert, 3},
    {"UIProvider", vksUIProvider, 2},
    {"TypeZero", static_cast<_vksComponentType>(0), 2},
    {"TypeThree", static_cast<_vksComponentType>(3), 2},
    {"TypeBeyond", static_cast<_vksComponentType>(0x7FFFFFFF), 2},
};

class ComponentRecordCopy : public ::testing::TestWithParam<TypeCase> {};

void expectFreshCopy(const WCHAR* copy, const WCHAR* original) {
    EXPECT_EQ(textOf(copy), textOf(original));
    // A null string is copied as null, so the addresses can differ only where there was a text.
    if (original != nullptr) {
        EXPECT_NE(copy, original);
    }
}

TEST_P(ComponentRecordCopy, CopiesEveryFieldOfItsTypeWithFreshStrings) {
    const TypeCase& row = GetParam();
    const _vksComponent2 source = makeRecord(row.type, u"Component", vks_test::guidOf(7));
    _vksComponent2 copy;
    // The fill makes a field that the copy forgets show up as garbage instead of a plausible zero.
    memset(&copy, 0xA5, sizeof copy);

    AllocationFault counting(0);
    ASSERT_EQ(CopyComponentRecord(&copy, &source), S_OK);
    EXPECT_EQ(counting.allocations(), row.strings);

    EXPECT_EQ(copy.size, source.size);
    EXPECT_EQ(copy.revision, source.revision);
    EXPECT_EQ(copy.type, source.type);
    EXPECT_EQ(memcmp(&copy.identifier, &source.identifier, sizeof(GUID)), 0);
    EXPECT_EQ(copy.reserved64, source.reserved64);
    EXPECT_EQ(copy.reserved32, source.reserved32);
    expectFreshCopy(copy.name, source.name);
    expectFreshCopy(copy.fileName, source.fileName);
    switch (row.type) {
        case vksDataDictionary: {
            const _vksDataDictionaryDetail& from = source.detail.dictionary;
            const _vksDataDictionaryDetail& to = copy.detail.dictionary;
            EXPECT_EQ(to.schemaVersion, from.schemaVersion);
            EXPECT_EQ(to.fragmentRegistered, from.fragmentRegistered);
            EXPECT_EQ(to.lastInstalledSchemaVersion, from.lastInstalledSchemaVersion);
            expectFreshCopy(to.reservedText1, from.reservedText1);
            expectFreshCopy(to.prefix, from.prefix);
            expectFreshCopy(to.reservedText2, from.reservedText2);
            break;
        }
        case vksObjectExpert:
        case vksUIProvider:
            EXPECT_EQ(copy.detail.expert.value1, 0xDEADu);
            EXPECT_EQ(copy.detail.expert.value2, 0xBEEFu);
            break;
        case vksResourceExpert:
            expectFreshCopy(copy.detail.resource.pnp, source.detail.resource.pnp);
            break;
        default: {
            // Common fields only: nothing of the detail is carried over.
            _vksComponentDetail zero;
            // Clears padding as well, since memcmp looks at every byte. The copy passes only if it
            // has overwritten the whole detail, 0xA5 fill included.
            memset(&zero, 0, sizeof zero);
            EXPECT_EQ(memcmp(&copy.detail, &zero, sizeof zero), 0);
            break;
        }
    }
    // Releases exactly what the copy made: a stray free of a number or a
    // literal, or a block left behind, is caught by the sanitizer legs.
    ReleaseComponentRecord(&copy);
}

// Each allocation of the copy fails in turn: the copy reports it and the
// destination owns nothing (the blocks made before the failure went back,
// which the leak checker confirms).
TEST_P(ComponentRecordCopy, AnExhaustedHeapLeavesADestinationWithoutStrings) {
    const TypeCase& row = GetParam();
    const _vksComponent2 source = makeRecord(row.type, u"Component", vks_test::guidOf(7));
    // The loop has no upper bound because it ends at the first k that the copy does not reach. A
    // dictionary makes 5 allocations, so k = 1 to 5 fail and k = 6 succeeds, which is strings + 1.
    for (uint32_t k = 1;; ++k) {
        _vksComponent2 copy;
        // A string pointer left untouched by a failed copy would keep this pattern, look owned and
        // be freed below.
        memset(&copy, 0xA5, sizeof copy);
        AllocationFault fault(k);
        const HRESULT hr = CopyComponentRecord(&copy, &source);
        if (!fault.struck()) {
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(k, row.strings + 1);
            ReleaseComponentRecord(&copy);
            break;
        }
        EXPECT_EQ(hr, E_OUTOFMEMORY) << "allocation " << k;
        EXPECT_TRUE(ownsNoStrings(copy)) << "allocation " << k;
        // What the caller may do with any record it was handed: free it.
        EXPECT_EQ(vksutilsFreeComponent2(&copy), S_OK);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, ComponentRecordCopy, ::testing::ValuesIn(k_TypeCases),
                         [](const ::testing::TestParamInfo<TypeCase>& info) {
                             // The label becomes part of the test's name, so it must be unique and
                             // made of letters, digits or underscores.
                             return std::string(info.param.label);
                         });

TEST(ComponentRecord, NullStringsCopyAsNullWithoutAllocating) {
    _vksComponent2 source = makeRecord(vksDataDictionary, u"Dictionary", vks_test::guidOf(1));
    source.detail.dictionary.reservedText1 = nullptr;
    source.detail.dictionary.reservedText2 = nullptr;
    source.detail.dictionary.prefix = nullptr;
    _vksComponent2 copy;
    AllocationFault counting(0);
    ASSERT_EQ(CopyComponentRecord(&copy, &source), S_OK);
    // Of a dictionary's 5 blocks the three nulled texts drop out; the name and the file name
    // remain.
    EXPECT_EQ(counting.allocations(), 2u);
    EXPECT_EQ(copy.detail.dictionary.prefix, nullptr);
    EXPECT_EQ(copy.detail.dictionary.reservedText1, nullptr);
    EXPECT_EQ(copy.detail.dictionary.reservedText2, nullptr);
    ReleaseComponentRecord(&copy);
}

// Empty is not the same as null: it gets a block holding just the terminator, which the caller has
// to free.
TEST(ComponentRecord, EmptyTextCopiesAsItsOwnTerminatedBlock) {
    const WCHAR* copy = CopyComponentString(u"");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[0], 0);
    vksFree(const_cast<WCHAR*>(copy));
}

TEST(ComponentRecord, ReleasingNothingIsHarmless) {
    ReleaseComponentRecord(nullptr);
    EXPECT_EQ(vksutilsFreeComponent2(nullptr), S_OK);
}

}  // namespace
