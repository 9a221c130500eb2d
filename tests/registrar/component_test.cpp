// CvksComponent, CvksDynComponent and the names of the component types.

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <new>
#include <type_traits>

#include "record_support.h"
#include "registrar/component.h"
#include "registrar/component_record.h"
#include "registrar/registrar.h"
#include "support/allocation_fault.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::AllocationFault;
using vks_test::makeRecord;
using vks_test::textOf;

// The tests lean on both properties: inheritance lets them read record fields straight off a
// component, and the virtual destructor lets a std::unique_ptr to CvksComponent delete a
// CvksDynComponent.
static_assert(std::is_base_of<_vksComponent2, CvksComponent>::value, "a component is its record");
static_assert(std::has_virtual_destructor<CvksComponent>::value, "destroyed through its base");

TEST(Component, AnEmptyComponentHoldsTheMarksOfNoComponent) {
    const CvksComponent component;
    EXPECT_EQ(component.size, 80u);
    EXPECT_EQ(component.revision, 0xFFFFFFFFu);
    EXPECT_EQ(component.type, 0);
    EXPECT_EQ(component.name, nullptr);
    EXPECT_EQ(component.fileName, nullptr);
    EXPECT_EQ(component.reserved64, 0u);
    EXPECT_EQ(component.reserved32, 0u);
    const GUID null = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    // A GUID is 4 + 2 + 2 + 8 bytes with no padding, so a byte comparison covers the whole
    // identifier.
    EXPECT_EQ(memcmp(&component.identifier, &null, sizeof null), 0);
    EXPECT_EQ(component.detail.dictionary.prefix, nullptr);
}

TEST(Component, TheCopyingFormOwnsCopiesAndTheRecordStaysTheCallers) {
    _vksComponent2 record = makeRecord(vksDataDictionary, u"Dictionary", vks_test::guidOf(3));
    record.size = 76;  // carried over as given: nothing checks it
    const CvksComponent component(record, false);
    EXPECT_EQ(component.size, 76u);
    EXPECT_EQ(component.revision, record.revision);
    // A differing pointer together with equal text proves a deep copy; either check alone would
    // also pass for a shared string or a wrong one. The prefix below gets the same pair of checks.
    EXPECT_NE(component.name, record.name);
    EXPECT_EQ(textOf(component.name), u"Dictionary");
    EXPECT_NE(component.detail.dictionary.prefix, record.detail.dictionary.prefix);
    EXPECT_EQ(textOf(component.detail.dictionary.prefix), u"vk");
    EXPECT_EQ(component.detail.dictionary.lastInstalledSchemaVersion, 40u);
}

TEST(Component, TheCopyingFormRaisesOnAnExhaustedHeapAndLeavesNothing) {
    const _vksComponent2 record = makeRecord(vksResourceExpert, u"Resources", vks_test::guidOf(3));
    for (uint32_t k = 1; k <= 3; ++k) {
        // The fault refuses the k-th allocation counted from here. The record is built before the
        // loop, so its own allocations never shift the count, and refusals 1, 2 and 3 all have to
        // reach the caller.
        AllocationFault fault(k);
        EXPECT_THROW(CvksComponent(record, false), std::bad_alloc) << "allocation " << k;
    }
}

TEST(Component, TheTakingOverFormKeepsThePointersAndReleasesThem) {
    _vksComponent2 record = makeRecord(vksResourceExpert, u"Resources", vks_test::guidOf(3));
    // Destruction will release these strings, so the ones makeRecord supplied are first replaced
    // by blocks from CopyComponentString.
    record.name = CopyComponentString(u"Resources");
    record.fileName = CopyComponentString(u"/c/zq-rt/system/res.out");
    record.detail.resource.pnp = CopyComponentString(u"USB");
    // With 0 nothing is refused and allocations are only counted. It starts after the three copies
    // above, which would otherwise be included.
    AllocationFault counting(0);
    {
        // The inner scope destroys the component before the count is read, so the zero below
        // covers destruction as well as construction.
        const CvksComponent component(record, true);
        EXPECT_EQ(component.name, record.name);
        EXPECT_EQ(component.fileName, record.fileName);
        EXPECT_EQ(component.detail.resource.pnp, record.detail.resource.pnp);
        EXPECT_EQ(component.reserved64, record.reserved64);
    }
    EXPECT_EQ(counting.allocations(), 0u);
    // The three blocks went back with the component (else the leak checker
    // reports them).
}

// The strings of a component that its destruction keeps, by name and type.
struct KeepCase {
    const char16_t* name;
    _vksComponentType type;
    // True when the name must outlive the component. For a resource expert the pnp text then has
    // to survive too.
    bool keepsName;
};

// Both words must appear with exactly this capitalisation, but their order and spacing do not
// matter: "ExpertOfMotion" is kept, while "motion expert" and "Motio Expert" are not. Kept rows
// cover all four types, so the type does not decide about the name.
const KeepCase k_KeepCases[] = {
    {u"Motion Resource Expert", vksResourceExpert, true},
    {u"Motion Expert Dictionary", vksDataDictionary, true},
    {u"ExpertOfMotion", vksObjectExpert, true},
    {u"Motion Expert", vksUIProvider, true},
    {u"motion expert", vksResourceExpert, false},
    {u"MOTION EXPERT", vksResourceExpert, false},
    {u"Resource Expert", vksResourceExpert, false},
    {u"Motion Control", vksObjectExpert, false},
    {u"Motio Expert", vksObjectExpert, false},
};

class ComponentDestruction : public ::testing::TestWithParam<KeepCase> {};

// The component takes over blocks of the module heap.  After it is gone the
// test frees what should have been kept: a block the component released
// anyway shows up as a double free, one it kept wrongly as a leak, both
// under the sanitizer legs; natively the kept texts must still read right.
TEST_P(ComponentDestruction, KeepsTheNameOnlyWhenItSaysMotionAndExpert) {
    const KeepCase& row = GetParam();
    // The predicate is checked by itself first, so a failure here can be told apart from a
    // destructor that does not follow it.
    EXPECT_EQ(CvksComponent::KeepsName(row.name), row.keepsName);

    _vksComponent2 record = makeRecord(row.type, row.name, vks_test::guidOf(9));
    record.name = CopyComponentString(row.name);
    record.fileName = CopyComponentString(u"/c/zq-rt/system/expert.out");
    // The test never frees these three texts or the file name, even in the dictionary row whose
    // name is kept. The component therefore has to release them whatever the name says.
    if (row.type == vksDataDictionary) {
        record.detail.dictionary.reservedText1 = CopyComponentString(u"one");
        record.detail.dictionary.prefix = CopyComponentString(u"mx");
        record.detail.dictionary.reservedText2 = CopyComponentString(u"two");
    } else if (row.type == vksResourceExpert) {
        record.detail.resource.pnp = CopyComponentString(u"PnP text");
    }
    WCHAR* const name = record.name;
    // Null for the other types, which makes the check after destruction skip the pnp text.
    WCHAR* const pnp = row.type == vksResourceExpert ? record.detail.resource.pnp : nullptr;

    std::unique_ptr<CvksComponent> component(new CvksComponent(record, true));
    // Resetting the pointer fixes the moment of destruction, so whatever is read afterwards has
    // survived it.
    component.reset();

    // In the other rows the name is already released, so it may be neither read nor freed here.
    if (row.keepsName) {
        EXPECT_EQ(textOf(name), row.name);
        vksFree(name);
        if (pnp != nullptr) {
            EXPECT_EQ(textOf(pnp), u"PnP text");
            vksFree(pnp);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Names, ComponentDestruction, ::testing::ValuesIn(k_KeepCases));

TEST(Component, ADynComponentCarriesItsExtraValue) {
    const CvksDynComponent empty;
    EXPECT_EQ(empty.extraValue, 0u);
    EXPECT_EQ(empty.revision, 0xFFFFFFFFu);
    const CvksDynComponent valued(17);
    EXPECT_EQ(valued.extraValue, 17u);

    const _vksComponent2 record = makeRecord(vksObjectExpert, u"Expert", vks_test::guidOf(5));
    // Held through the base type on purpose: deletion then goes through the virtual destructor.
    // The false asks for copies, so the const record keeps its own strings.
    std::unique_ptr<CvksComponent> copied(new CvksDynComponent(record, false, 99));
    EXPECT_EQ(static_cast<CvksDynComponent&>(*copied).extraValue, 99u);
    EXPECT_EQ(textOf(copied->name), u"Expert");
    EXPECT_EQ(copied->detail.expert.value2, 0xBEEFu);
}

TEST(ComponentTypes, TextsNameTheFourTypesExactly) {
    struct Row {
        const char16_t* text;
        int type;
    };
    const Row rows[] = {
        {u"Data Dictionaries", vksDataDictionary},
        {u"Object Experts", vksObjectExpert},
        {u"Resource Experts", vksResourceExpert},
        {u"UI Providers", vksUIProvider},
        {u"data dictionaries", 0},
        {u"Data Dictionaries ", 0},
        {u"Data Dictionarie", 0},
        {u"", 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CvksRegistrar::ComponentTypeFromText(row.text), row.type)
            << textOf(row.text).size();
    }
    EXPECT_EQ(CvksRegistrar::ComponentTypeFromText(nullptr), 0);

    for (int type : {vksDataDictionary, vksObjectExpert, vksResourceExpert, vksUIProvider}) {
        const _vksComponentType value = static_cast<_vksComponentType>(type);
        EXPECT_EQ(CvksRegistrar::ComponentTypeFromText(CvksRegistrar::ComponentTypeToText(value)),
                  type);
    }
    for (int type : {0, 1, 3, 7, -1}) {
        EXPECT_EQ(CvksRegistrar::ComponentTypeToText(static_cast<_vksComponentType>(type)),
                  nullptr);
    }
    EXPECT_EQ(textOf(CvksRegistrar::ProvidersKey), u"UI Providers");
}

}  // namespace
