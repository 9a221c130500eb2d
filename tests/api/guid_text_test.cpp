// The shared reading and writing of the GUID text form, narrow and wide.

#include "foundation/guid_text.h"

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>

namespace {

using namespace zq::vyn;

// All sixteen bytes differ, so one that is swapped or misplaced in either direction changes the
// text or the comparison.
const GUID k_Ramp = {0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
const char k_RampText[] = "{00112233-4455-6677-8899-AABBCCDDEEFF}";

TEST(GuidText, FormatsBothWidthsWithATerminator) {
    // Index 38 takes the terminator and index 39 must keep its 'x', which shows a write that goes
    // too far.
    char narrow[k_GuidTextLength + 2];
    memset(narrow, 'x', sizeof(narrow));
    formatGuidText(k_Ramp, narrow);
    EXPECT_STREQ(narrow, k_RampText);
    EXPECT_EQ(narrow[k_GuidTextLength + 1], 'x') << "wrote past the terminator";

    char16_t wide[k_GuidTextLength + 1];
    formatGuidText(k_Ramp, wide);
    EXPECT_EQ(std::u16string(wide), u"{00112233-4455-6677-8899-AABBCCDDEEFF}");
}

// Texts of exactly the length given, without a terminator in a buffer of just
// that size, so that a read past the end shows under the address sanitizer.
TEST(GuidText, ReadsExactlyTheUnitsItIsGiven) {
    std::unique_ptr<char[]> exact(new char[k_GuidTextLength]);
    memcpy(exact.get(), k_RampText, k_GuidTextLength);
    GUID guid = {};
    ASSERT_TRUE(parseGuidText(exact.get(), k_GuidTextLength, guid));
    EXPECT_EQ(memcmp(&guid, &k_Ramp, sizeof(GUID)), 0);

    std::unique_ptr<char16_t[]> bare(new char16_t[k_BareGuidTextLength]);
    for (uint32_t i = 0; i < k_BareGuidTextLength; ++i)
        bare[i] = static_cast<char16_t>(k_RampText[i + 1]);
    guid = GUID{};
    ASSERT_TRUE(parseBareGuidText(bare.get(), k_BareGuidTextLength, guid));
    EXPECT_EQ(memcmp(&guid, &k_Ramp, sizeof(GUID)), 0);
}

TEST(GuidText, LeavesTheValueAloneWhenTheTextIsNotAGuid) {
    const GUID before = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    const char* texts[] = {
        "{00112233-4455-6677-8899-AABBCCDDEEF}",    // 37
        "{00112233-4455-6677-8899-AABBCCDDEEFF}}",  // 39
        "{00112233-4455-6677-8899-AABBCCDDEEFg}",  "{00112233-4455-6677-8899-AABBCCDDEEF\xC6}",
        "{00112233-4455_6677-8899-AABBCCDDEEFF}",  "[00112233-4455-6677-8899-AABBCCDDEEFF}",
    };
    for (const char* text : texts) {
        GUID guid = before;
        EXPECT_FALSE(parseGuidText(text, static_cast<uint32_t>(strlen(text)), guid)) << text;
        EXPECT_EQ(memcmp(&guid, &before, sizeof(GUID)), 0) << text;
    }
    GUID guid = before;
    EXPECT_FALSE(parseGuidText(static_cast<const char*>(nullptr), k_GuidTextLength, guid));
    EXPECT_FALSE(parseBareGuidText(k_RampText, k_BareGuidTextLength, guid))
        << "braces in a bare text";
    EXPECT_FALSE(parseBareGuidText(k_RampText + 1, k_BareGuidTextLength + 1, guid));
    EXPECT_EQ(memcmp(&guid, &before, sizeof(GUID)), 0);
}

}  // namespace
