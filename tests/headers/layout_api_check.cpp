// C and C++ callers agree on the boundary's types.

#include <gtest/gtest.h>
#include <stddef.h>

#include "headers/layout_probe.h"
#include "vksutils/vksutils.h"

namespace {

struct ProbeUnknown : IUnknown {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

TEST(PublicHeaders, CAndCppSeeTheSameLayouts) {
    const VksLayout c = vksLayoutAsSeenByC();
    EXPECT_EQ(c.guidSize, sizeof(GUID));
    EXPECT_EQ(c.guidSize, 16u);
    EXPECT_EQ(c.data4Offset, offsetof(GUID, Data4));
    EXPECT_EQ(c.wcharSize, 2u);
    EXPECT_EQ(c.hresultSize, 4u);
    EXPECT_EQ(c.attributeTypeSize, sizeof(vksAttributeType));
    EXPECT_EQ(c.attributeTypeSize, 4u);
    EXPECT_EQ(c.componentTypeSize, 4u);
    EXPECT_EQ(c.unknownVtblSlots, 3u);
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
    const CView* view = reinterpret_cast<const CView*>(static_cast<IUnknown*>(&object));
    ASSERT_NE(view->table, nullptr);
    using AddRefSlot = ULONG (*)(IUnknown*);
    AddRefSlot addRef = reinterpret_cast<AddRefSlot>(const_cast<void*>(view->table[1]));
    EXPECT_EQ(addRef(&object), 2u);
}

TEST(PublicHeaders, AttributeTypesTakeAny32BitValue) {
    const vksAttributeType beyond = static_cast<vksAttributeType>(0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(beyond), 0xFFFFFFFFu);
    EXPECT_EQ(vksFastReferenceType, 14u);
    EXPECT_EQ(vksUIProvider, 6);
}

}  // namespace
