// The conversions that hand out new texts, on an exhausted heap: each
// allocation of a call fails in turn.  A call that meets a refusal answers
// a null text and leaves nothing allocated (the leak checker of the asan leg
// sees every block); the first call that runs through answers the text it
// always answers.

#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <string>

#include "support/allocation_fault.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::AllocationFault;

const GUID k_Guid = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

struct TextCase {
    const char* label;
    std::function<WCHAR*()> call;
};

TEST(ConversionsOnAnExhaustedHeap, AnswerANullTextUntilTheHeapHasRoom) {
    const TextCase cases[] = {
        {"vksI32ToString", [] { return vksI32ToString(-2147483647 - 1); }},
        {"vksU32ToString", [] { return vksU32ToString(4294967295u); }},
        {"vksF64ToString", [] { return vksF64ToString(-1.0e-300); }},
        {"vksGuidToString", [] { return vksGuidToString(k_Guid); }},
        {"vksGuidToStructString", [] { return vksGuidToStructString(k_Guid); }},
    };
    for (const TextCase& c : cases) {
        WCHAR* plain = c.call();
        ASSERT_NE(plain, nullptr) << c.label;
        const std::u16string expected(plain);
        vksFree(plain);
        uint32_t k = 1;
        for (;; ++k) {
            AllocationFault fault(k);
            WCHAR* text = c.call();
            fault.pause();
            if (!fault.struck()) {
                ASSERT_NE(text, nullptr) << c.label;
                EXPECT_EQ(std::u16string(text), expected) << c.label;
                vksFree(text);
                break;
            }
            EXPECT_EQ(text, nullptr) << c.label << ", allocation " << k;
            if (text != nullptr) vksFree(text);
        }
        EXPECT_GE(k, 2u) << c.label << " allocated nothing";
        printf("%s: %u allocation points\n", c.label, k - 1);
    }
}

}  // namespace
