// C and C++ callers agree on the boundary's types.

#include <gtest/gtest.h>
#include <stddef.h>

#include "headers/layout_probe.h"
#include "vksutils/vksutils.h"

namespace {

// Holds the C view of the public headers against the C++ view. vksLayoutAsSeenByC(), compiled as
// C, reports sizes, offsets and table slots, which the tests compare with sizeof and offsetof here
// or with fixed numbers. The probe structs implement the interfaces with methods that answer fixed
// constants, so a call through a raw table slot shows by its result which method was reached. The
// probes live on the test's stack and count no references, so nothing has to release them.
struct ProbeUnknown : IUnknown {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

TEST(PublicHeaders, CAndCppSeeTheSameLayouts) {
    const VksLayout c = vksLayoutAsSeenByC();
    EXPECT_EQ(c.guidSize, sizeof(GUID));
    // The comparison above catches the two languages drifting apart; the fixed number catches both
    // changing together.
    EXPECT_EQ(c.guidSize, 16u);
    EXPECT_EQ(c.data4Offset, offsetof(GUID, Data4));
    EXPECT_EQ(c.wcharSize, 2u);
    EXPECT_EQ(c.hresultSize, 4u);
    EXPECT_EQ(c.attributeTypeSize, sizeof(vksAttributeType));
    EXPECT_EQ(c.attributeTypeSize, 4u);
    EXPECT_EQ(c.componentTypeSize, 4u);
    // One slot each for QueryInterface, AddRef and Release.
    EXPECT_EQ(c.unknownVtblSlots, 3u);
    // Compared as long long so that the sign counts: were E_FAIL unsigned in C, it would arrive as
    // a large positive number and differ from the negative value here.
    EXPECT_EQ(c.eFail, static_cast<long long>(E_FAIL));
    EXPECT_LT(E_FAIL, 0);
    EXPECT_EQ(static_cast<uint32_t>(E_OUTOFMEMORY), 0x8007000Eu);
}

TEST(PublicHeaders, ACppInterfaceIsCallableThroughTheCTable) {
    ProbeUnknown object;
    // The C view: the first word of the object points to the function table.
    struct CView {
        const void* const* table;
    };
    // The cast to IUnknown* comes first, so that the address is that of the interface part, whose
    // first word is the table pointer.
    const CView* view = reinterpret_cast<const CView*>(static_cast<IUnknown*>(&object));
    ASSERT_NE(view->table, nullptr);
    using AddRefSlot = ULONG (*)(IUnknown*);
    // Slot 1 follows QueryInterface in slot 0. The object is passed as an ordinary first argument,
    // which stands in for this.
    AddRefSlot addRef = reinterpret_cast<AddRefSlot>(const_cast<void*>(view->table[1]));
    // Release would have answered 1, so 2 shows that the right slot was called.
    EXPECT_EQ(addRef(&object), 2u);
}

TEST(PublicHeaders, AttributeTypesTakeAny32BitValue) {
    // The value lies far beyond the named constants and comes back whole only if the enumeration
    // is stored in 32 bits.
    const vksAttributeType beyond = static_cast<vksAttributeType>(0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(beyond), 0xFFFFFFFFu);
    // Callers have these numbers compiled in, so reordering the enumerators would break them.
    EXPECT_EQ(vksFastReferenceType, 14u);
    EXPECT_EQ(vksUIProvider, 6);
}

}  // namespace

namespace {

TEST(PublicHeaders, CAndCppAgreeOnTheComponentRecord) {
    const VksLayout c = vksLayoutAsSeenByC();
    EXPECT_EQ(c.componentSize, sizeof(_vksComponent2));
    EXPECT_EQ(c.componentAlign, alignof(_vksComponent2));
    EXPECT_EQ(c.offsetReserved64, offsetof(_vksComponent2, reserved64));
    EXPECT_EQ(c.offsetDetail, offsetof(_vksComponent2, detail));
    EXPECT_EQ(c.offsetPnp, offsetof(_vksComponent2, detail.resource.pnp));
    EXPECT_EQ(c.offsetLastInstalledSchemaVersion,
              offsetof(_vksComponent2, detail.dictionary.lastInstalledSchemaVersion));
    // This must hold on 32-bit builds too, where pointers alone would ask for an alignment of only
    // 4.
    EXPECT_EQ(c.componentAlign, 8u);
    EXPECT_EQ(c.offsetRevision, 4u);
    EXPECT_EQ(c.offsetType, 8u);
    // The place of each detail field within the detail, whatever the target.
    EXPECT_EQ(c.offsetSchemaVersion, c.offsetDetail);
    // The dictionary, expert and resource views of the detail lie over one another, so the first
    // field of each starts where the detail starts.
    EXPECT_EQ(c.offsetValue1, c.offsetDetail);
    EXPECT_EQ(c.offsetPnp, c.offsetDetail);
}

// Where pointers are 32 bits wide, as on the controller, the record has the
// one layout its callers were built against: 80 bytes, and value2 in the
// place of reservedText1.
TEST(PublicHeaders, TheComponentRecordHasTheTargetLayoutOn32BitBuilds) {
    // Wider pointers move the fields behind them, so the numbers below hold for 4-byte pointers
    // only.
    if (sizeof(void*) != 4) GTEST_SKIP() << "a 64-bit host: the record is larger there";
    const VksLayout c = vksLayoutAsSeenByC();
    struct Row {
        const char* field;
        size_t offset, expected;
    };
    // reserved64 stands at 40, a multiple of the record's alignment of 8, and so is the size of
    // 80, which keeps every record of an array aligned. Of the two detail views, schemaVersion and
    // value1 share 52, and reservedText1 and value2 share 56.
    const Row rows[] = {
        {"size of the record", c.componentSize, 80},
        {"name", c.offsetName, 12},
        {"identifier", c.offsetIdentifier, 16},
        {"fileName", c.offsetFileName, 32},
        {"reserved64", c.offsetReserved64, 40},
        {"reserved32", c.offsetReserved32, 48},
        {"schemaVersion", c.offsetSchemaVersion, 52},
        {"reservedText1", c.offsetReservedText1, 56},
        {"prefix", c.offsetPrefix, 60},
        {"fragmentRegistered", c.offsetFragmentRegistered, 64},
        {"reservedText2", c.offsetReservedText2, 68},
        {"lastInstalledSchemaVersion", c.offsetLastInstalledSchemaVersion, 72},
        {"value1", c.offsetValue1, 52},
        {"value2", c.offsetValue2, 56},
        {"pnp", c.offsetPnp, 52},
    };
    for (const Row& row : rows) EXPECT_EQ(row.offset, row.expected) << row.field;
}

TEST(PublicHeaders, TheCFunctionTablesHaveTheSlotOrderOfTheInterfaces) {
    const VksLayout c = vksLayoutAsSeenByC();
    EXPECT_EQ(c.registrarVtblSlots, 17u);
    EXPECT_EQ(c.registrar2VtblSlots, 19u);
    EXPECT_EQ(c.enumVtblSlots, 7u);
    const size_t registrarSlots[] = {c.slotGetConfigurationPath, c.slotRegisterComponent,
                                     c.slotUnregisterComponent,  c.slotGetComponent,
                                     c.slotEnumComponents,       c.slotSetStorageClientCacheSize,
                                     c.slotGetSnapshotPath,      c.slotSetSnapshotPath};
    const size_t expectedRegistrar[] = {3, 9, 10, 11, 12, 16, 17, 18};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(registrarSlots[i], expectedRegistrar[i]) << i;
    EXPECT_EQ(c.slotNext, 3u);
    EXPECT_EQ(c.slotSkip, 4u);
    EXPECT_EQ(c.slotReset, 5u);
    EXPECT_EQ(c.slotClone, 6u);
}

// Each method answers its own number, so that a call through the slot that
// the C table names shows which C++ method sits there.
struct ProbeRegistrar : IvksRegistrar2 {
    // Each answer is 100 plus the slot: GetConfigurationPath answers 103 and sits in slot 3. The
    // interface's declaration sets the slot order, so moving the overrides about here changes
    // nothing.
    HRESULT QueryInterface(REFIID, void**) override { return 100; }
    ULONG AddRef() override { return 101; }
    ULONG Release() override { return 102; }
    HRESULT GetConfigurationPath(WCHAR**) override { return 103; }
    HRESULT SetConfigurationPath(const WCHAR*) override { return 104; }
    HRESULT GetSDKPath(WCHAR**) override { return 105; }
    HRESULT SetSDKPath(const WCHAR*) override { return 106; }
    HRESULT GetSchemaVersion(ULONG*) override { return 107; }
    HRESULT SetSchemaVersion(ULONG) override { return 108; }
    HRESULT RegisterComponent(_vksComponent2*) override { return 109; }
    HRESULT UnregisterComponent(GUID) override { return 110; }
    HRESULT GetComponent(GUID, _vksComponent2*) override { return 111; }
    HRESULT EnumComponents(_vksComponentType, IvksEnumComponent**) override { return 112; }
    HRESULT GetStorageServerCacheSize(ULONG*) override { return 113; }
    HRESULT SetStorageServerCacheSize(ULONG) override { return 114; }
    HRESULT GetStorageClientCacheSize(ULONG*) override { return 115; }
    HRESULT SetStorageClientCacheSize(ULONG) override { return 116; }
    HRESULT GetSnapshotPath(WCHAR**) override { return 117; }
    HRESULT SetSnapshotPath(const WCHAR*) override { return 118; }
};

struct ProbeEnumerator : IvksEnumComponent {
    // Counted from 200, so that an answer cannot be mistaken for one of the registrar's.
    HRESULT QueryInterface(REFIID, void**) override { return 200; }
    ULONG AddRef() override { return 201; }
    ULONG Release() override { return 202; }
    HRESULT Next(ULONG, _vksComponent2*, ULONG*) override { return 203; }
    HRESULT Skip(ULONG) override { return 204; }
    HRESULT Reset() override { return 205; }
    HRESULT Clone(IvksEnumComponent**) override { return 206; }
};

// Fetches a function from an object's table by slot number. Nothing checks Signature against the
// method found there, so the caller must spell it exactly, with the object pointer as the first
// parameter.
template <typename Signature>
Signature slotOf(const void* object, size_t slot) {
    // The object's first word points to the table, and the table is an array of pointers; hence
    // the three levels.
    const void* const* table = *static_cast<const void* const* const*>(object);
    // The const has to go in a cast of its own, as reinterpret_cast may not remove it.
    return reinterpret_cast<Signature>(const_cast<void*>(table[slot]));
}

TEST(PublicHeaders, ACCallerReachesEachRegistrarMethodThroughItsSlot) {
    const VksLayout c = vksLayoutAsSeenByC();
    ProbeRegistrar registrar;
    IvksRegistrar2* object = &registrar;
    const GUID id = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(slotOf<HRESULT (*)(IvksRegistrar2*, WCHAR**)>(object, c.slotGetConfigurationPath)(
                  object, nullptr),
              103);
    EXPECT_EQ(slotOf<HRESULT (*)(IvksRegistrar2*, _vksComponent2*)>(
                  object, c.slotRegisterComponent)(object, nullptr),
              109);
    EXPECT_EQ(
        slotOf<HRESULT (*)(IvksRegistrar2*, GUID)>(object, c.slotUnregisterComponent)(object, id),
        110);
    EXPECT_EQ(slotOf<HRESULT (*)(IvksRegistrar2*, GUID, _vksComponent2*)>(
                  object, c.slotGetComponent)(object, id, nullptr),
              111);
    EXPECT_EQ(slotOf<HRESULT (*)(IvksRegistrar2*, _vksComponentType, IvksEnumComponent**)>(
                  object, c.slotEnumComponents)(object, vksDataDictionary, nullptr),
              112);
    EXPECT_EQ(slotOf<HRESULT (*)(IvksRegistrar2*, ULONG)>(object, c.slotSetStorageClientCacheSize)(
                  object, 1),
              116);
    EXPECT_EQ(slotOf<HRESULT (*)(IvksRegistrar2*, WCHAR**)>(object, c.slotGetSnapshotPath)(object,
                                                                                           nullptr),
              117);
    EXPECT_EQ(slotOf<HRESULT (*)(IvksRegistrar2*, const WCHAR*)>(object, c.slotSetSnapshotPath)(
                  object, nullptr),
              118);

    ProbeEnumerator enumerator;
    IvksEnumComponent* cursor = &enumerator;
    EXPECT_EQ(slotOf<HRESULT (*)(IvksEnumComponent*, ULONG, _vksComponent2*, ULONG*)>(
                  cursor, c.slotNext)(cursor, 1, nullptr, nullptr),
              203);
    EXPECT_EQ(slotOf<HRESULT (*)(IvksEnumComponent*, ULONG)>(cursor, c.slotSkip)(cursor, 1), 204);
    EXPECT_EQ(slotOf<HRESULT (*)(IvksEnumComponent*)>(cursor, c.slotReset)(cursor), 205);
    EXPECT_EQ(slotOf<HRESULT (*)(IvksEnumComponent*, IvksEnumComponent**)>(cursor, c.slotClone)(
                  cursor, nullptr),
              206);
}

}  // namespace
