// A component made by CvksComponent::Copy: the same record as the copying
// constructor makes, its strings in the object's own block.

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <new>

#include "record_support.h"
#include "registrar/component.h"
#include "registrar/component_record.h"
#include "support/allocation_fault.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::AllocationFault;
using vks_test::makeRecord;
using vks_test::textOf;

// Every field of two records, strings by their text.
void expectSameRecord(const _vksComponent2& a, const _vksComponent2& b) {
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.revision, b.revision);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(memcmp(&a.identifier, &b.identifier, sizeof a.identifier), 0);
    EXPECT_EQ(textOf(a.name), textOf(b.name));
    EXPECT_EQ(textOf(a.fileName), textOf(b.fileName));
    EXPECT_EQ(a.reserved64, b.reserved64);
    EXPECT_EQ(a.reserved32, b.reserved32);
    switch (a.type) {
        case vksDataDictionary:
            EXPECT_EQ(textOf(a.detail.dictionary.reservedText1),
                      textOf(b.detail.dictionary.reservedText1));
            EXPECT_EQ(textOf(a.detail.dictionary.prefix), textOf(b.detail.dictionary.prefix));
            EXPECT_EQ(textOf(a.detail.dictionary.reservedText2),
                      textOf(b.detail.dictionary.reservedText2));
            EXPECT_EQ(a.detail.dictionary.schemaVersion, b.detail.dictionary.schemaVersion);
            EXPECT_EQ(a.detail.dictionary.fragmentRegistered,
                      b.detail.dictionary.fragmentRegistered);
            EXPECT_EQ(a.detail.dictionary.lastInstalledSchemaVersion,
                      b.detail.dictionary.lastInstalledSchemaVersion);
            break;
        case vksResourceExpert:
            EXPECT_EQ(textOf(a.detail.resource.pnp), textOf(b.detail.resource.pnp));
            break;
        default:
            EXPECT_EQ(memcmp(&a.detail, &b.detail, sizeof a.detail), 0);
            break;
    }
}

struct CopyCase {
    const char* name;
    _vksComponent2 record;
};

void PrintTo(const CopyCase& row, std::ostream* out) { *out << row.name; }

_vksComponent2 withoutPrefix() {
    _vksComponent2 record = makeRecord(vksDataDictionary, u"Dictionary", vks_test::guidOf(2));
    record.detail.dictionary.prefix = nullptr;
    record.detail.dictionary.reservedText1 = nullptr;
    return record;
}

const CopyCase k_Cases[] = {
    {"dictionary", makeRecord(vksDataDictionary, u"Dictionary", vks_test::guidOf(1))},
    {"dictionaryWithNullTexts", withoutPrefix()},
    {"objectExpert", makeRecord(vksObjectExpert, u"Expert", vks_test::guidOf(3))},
    {"uiProvider", makeRecord(vksUIProvider, u"Provider", vks_test::guidOf(4))},
    {"resourceExpert", makeRecord(vksResourceExpert, u"Resources", vks_test::guidOf(5))},
    {"keptName", makeRecord(vksResourceExpert, u"Motion Expert", vks_test::guidOf(6))},
};

class ComponentCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(ComponentCopy, HoldsTheRecordOfTheCopyingConstructorInOneBlock) {
    const _vksComponent2& record = GetParam().record;
    const CvksComponent constructed(record, false);
    AllocationFault counter(0);
    std::unique_ptr<CvksComponent> copy = CvksComponent::Copy(record);
    const uint32_t blocks = counter.allocations();
    expectSameRecord(*copy, constructed);
    EXPECT_NE(copy->name, record.name);
    // Texts that may be kept for good (a kept name, a resource expert's
    // pnp) keep blocks of their own, as do the component's other strings
    // then: the object, name, file name and pnp.
    const bool separate = CvksComponent::KeepsName(record.name) || record.type == vksResourceExpert;
    EXPECT_EQ(blocks, separate ? 4u : 1u);

    // What a caller is handed is a copy of its own.
    _vksComponent2 handed;
    memset(&handed, 0, sizeof handed);
    ASSERT_EQ(CopyComponentRecord(&handed, copy.get()), S_OK);
    expectSameRecord(handed, constructed);
    ReleaseComponentRecord(&handed);
}

// A string that replaces one of the block's is a block of its own, and both
// kinds are released with the component.
TEST_P(ComponentCopy, TakesReplacedStringsAsBlocksOfTheirOwn) {
    std::unique_ptr<CvksComponent> copy = CvksComponent::Copy(GetParam().record);
    WCHAR* name = CopyComponentString(u"Renamed");
    ASSERT_NE(name, nullptr);
    copy->ReleaseString(copy->name);
    copy->name = name;
    copy->ReleaseString(copy->fileName);
    copy->fileName = nullptr;
    EXPECT_EQ(textOf(copy->name), u"Renamed");
    copy.reset();
}

INSTANTIATE_TEST_SUITE_P(Records, ComponentCopy, ::testing::ValuesIn(k_Cases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ComponentCopyOnAnExhaustedHeap, RaisesAndLeavesTheRecordTheCallers) {
    const _vksComponent2 record = makeRecord(vksDataDictionary, u"Dictionary", vks_test::guidOf(3));
    AllocationFault fault(1);
    EXPECT_THROW(CvksComponent::Copy(record), std::bad_alloc);
    EXPECT_EQ(textOf(record.name), u"Dictionary");
}

}  // namespace
