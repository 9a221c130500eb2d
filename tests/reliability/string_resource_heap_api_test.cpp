// vksGetStringResource on an exhausted heap: each allocation of a lookup
// fails in turn.  A lookup that meets a refusal reports a failure and leaves
// the caller's pointer alone; it never reports success with a text that
// lacks a part.  Leaks are the asan leg's to find.

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "support/allocation_fault.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::AllocationFault;

const char k_Registration[] =
    "[ZULComponents]\r\n"
    "alpha = alpha\r\n"
    "beta = beta\r\n"
    "\r\n"
    "[alpha]\r\n"
    "FileName = \"/c/zq-rt/system/widgets.out\"\r\n"
    "Title = \"Alpha \\\"title\\\"\"\r\n"
    "\r\n"
    "[beta]\r\n"
    "FileName = \"widgets.out\"\r\n"
    "Title = \"Beta title\"\r\n";

TEST(StringResourceOnAnExhaustedHeap, FailsWholeOrAnswersTheWholeText) {
    vks_test::TempRoot root;
    root.writeFile("/c/zq-rt/system/vks.vkr", k_Registration);
    const std::string expected = "Alpha \"title\", Beta title";
    char untouched = 0;
    for (const char* separator : {", ", static_cast<const char*>(nullptr)}) {
        const std::string wanted = separator ? expected : "Alpha \"title\"";
        uint32_t k = 1;
        for (;; ++k) {
            char* text = &untouched;
            AllocationFault fault(k);
            const HRESULT hr = vksGetStringResource(separator, u"/c/zq-rt/system/widgets.out",
                                                    u"Title", &text, 4096);
            fault.pause();
            if (hr == S_OK) {
                ASSERT_NE(text, &untouched) << "allocation " << k;
                EXPECT_EQ(std::string(text), wanted) << "allocation " << k;
                vksFree(text);
            } else {
                EXPECT_TRUE(hr == E_OUTOFMEMORY || hr == E_FAIL)
                    << "allocation " << k << ": " << hr;
                EXPECT_EQ(text, &untouched) << "allocation " << k;
            }
            if (!fault.struck()) {
                EXPECT_EQ(hr, S_OK);
                break;
            }
        }
        EXPECT_GE(k, 3u);
        printf("vksGetStringResource, %s separator: %u allocation points\n",
               separator ? "with a" : "without", k - 1);
    }
}

}  // namespace
