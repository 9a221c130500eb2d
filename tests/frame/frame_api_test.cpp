// The exported memory, switch and upper-casing functions.

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "support/allocation_fault.h"
#include "vksutils/vksutils.h"

namespace {

TEST(ModuleHeap, AllocatesAndFrees) {
    void* block = vksAlloc(64);
    ASSERT_NE(block, nullptr);
    memset(block, 0xAB, 64);
    vksFree(block);
    vksFree(nullptr);
    vksFree(vksAlloc(0));
}

TEST(ModuleHeap, AnswersNullWhenTheHeapCannotServe) {
    {
        vks_test::AllocationFault fault(1);
        EXPECT_EQ(vksAlloc(64), nullptr);
        EXPECT_TRUE(fault.struck());
    }
    // The refusal leaves the heap as it was: the next request is served.
    void* block = vksAlloc(64);
    EXPECT_NE(block, nullptr);
    vksFree(block);
}

TEST(Switches, AreAlwaysOn) {
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(vksUseZQRPC(), 1);
        EXPECT_EQ(vksStandAlone(), 1);
    }
}

TEST(Strupr, UpperCasesOnlyAsciiLetters) {
    char text[] = "abc-1z\xE9";
    EXPECT_EQ(vksStrupr(text), S_OK);
    EXPECT_STREQ(text, "ABC-1Z\xE9");
    char empty[] = "";
    EXPECT_EQ(vksStrupr(empty), S_FALSE);
    EXPECT_EQ(vksStrupr(nullptr), S_FALSE);
}

TEST(Wcsupr, NarrowsUnitsAboveFFToQuestionMarks) {
    WCHAR text[] = u"ab\u00E9\u20ACz";
    EXPECT_EQ(vksWcsupr(text), S_OK);
    EXPECT_EQ(std::u16string(text), u"AB\u00E9?Z");
    WCHAR surrogates[] = u"\U0001F600x";
    EXPECT_EQ(vksWcsupr(surrogates), S_OK);
    EXPECT_EQ(std::u16string(surrogates), u"??X");
    WCHAR empty[] = u"";
    EXPECT_EQ(vksWcsupr(empty), S_FALSE);
    EXPECT_EQ(vksWcsupr(nullptr), S_FALSE);
}

}  // namespace
