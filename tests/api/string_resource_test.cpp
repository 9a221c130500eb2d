// The one error the resource reader writes: the path of the registration file
// cannot be built because the heap has run out.

#include <gtest/gtest.h>

#include <string>

#include "foundation/failing_heap.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"

namespace {

TEST(StringResourcePath, ExhaustedHeapIsTracedAsErrorAndFails) {
    vks_test::TempRoot root;
    root.writeFile("/c/zq-rt/system/vkstrace.txt", "1");
    root.writeFile("/c/zq-rt/system/vks.vkr",
                   "[ZULComponents]\r\na = a\r\n[a]\r\nFileName = \"w.out\"\r\nT = \"x\"\r\n");
    char untouched = 0;
    char* result = &untouched;
    vksGetTraceFlags();
    testing::internal::CaptureStdout();
    HRESULT answer;
    {
        vks_test::FailingHeap heap(0);
        answer = vksGetStringResource(", ", u"w.out", u"T", &result, 100);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(answer, E_FAIL);
    EXPECT_EQ(result, &untouched);
    EXPECT_NE(out.find(": Could not get path to ZUL in getstringresourceimpl\n\n"),
              std::string::npos)
        << out;

    // With the heap back the same call finds the text.
    ASSERT_EQ(vksGetStringResource(", ", u"w.out", u"T", &result, 100), S_OK);
    EXPECT_STREQ(result, "x");
    vksFree(result);
}

}  // namespace
