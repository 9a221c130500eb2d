// Every text the conversions hand out comes from the module heap, and an
// exhausted heap gives a null text, never a crash or a partial one.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "heap_ledger.h"
#include "vksutils/vksutils.h"

namespace {

const GUID k_Sample = {
    0xF43DF301, 0xFF3D, 0x11D2, {0xBF, 0xF4, 0x00, 0x60, 0x97, 0xB7, 0x80, 0x02}};

const std::vector<std::function<WCHAR*()>>& textMakers() {
    static const std::vector<std::function<WCHAR*()>> makers = {
        [] { return vksI32ToString(INT32_MIN); },       [] { return vksU32ToString(UINT32_MAX); },
        [] { return vksF64ToString(1.0 / 3.0); },       [] { return vksGuidToString(k_Sample); },
        [] { return vksGuidToStructString(k_Sample); },
    };
    return makers;
}

TEST(ModuleHeap, HandsOutEachTextAsOneBlockOfTheModuleHeap) {
    for (const auto& make : textMakers()) {
        // The ledger lives as long as the process, so blocks are counted against a baseline and
        // not against zero.
        const size_t before = vks_test::liveHeapBlocks();
        WCHAR* text = make();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(vks_test::liveHeapBlocks(), before + 1);
        vksFree(text);
        EXPECT_EQ(vks_test::liveHeapBlocks(), before);
    }
    EXPECT_EQ(vks_test::strayHeapFrees(), 0u);
}

TEST(ModuleHeap, AnExhaustedHeapGivesNullTexts) {
    for (const auto& make : textMakers()) {
        const size_t before = vks_test::liveHeapBlocks();
        // Armed anew for each maker, because the countdown is spent by the first allocation it
        // fails.
        vks_test::failHeapAllocation(1);
        EXPECT_EQ(make(), nullptr);
        // Disarms a countdown that is still pending if the maker never allocated, which would
        // otherwise fail a later test.
        vks_test::failHeapAllocation(0);
        EXPECT_EQ(vks_test::liveHeapBlocks(), before);
    }
}

}  // namespace
