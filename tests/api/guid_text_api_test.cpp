// GUIDs as text, in both text forms, and their comparison.

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "owned_text.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::takeText;

const GUID k_Zero = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const GUID k_Sample = {
    0xF43DF301, 0xFF3D, 0x11D2, {0xBF, 0xF4, 0x00, 0x60, 0x97, 0xB7, 0x80, 0x02}};
// The sixteen bytes all differ, so a swapped field or byte cannot go unnoticed, and the leading
// zeros of Data1 show whether padding is kept.
const GUID k_Ramp = {0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};

bool sameGuid(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           memcmp(a.Data4, b.Data4, 8) == 0;
}

// Formats without vksGuidToString, so failure messages do not depend on a function under test. The
// text is 36 characters and a terminator, well inside the buffer.
std::string describe(const GUID& guid) {
    char text[64];
    snprintf(text, sizeof(text), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
             static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
             guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
             guid.Data4[6], guid.Data4[7]);
    return text;
}

TEST(GuidFromString, ReadsTheTextFormWithOrWithoutBraces) {
    struct Case {
        const WCHAR* text;
        GUID expected;
    };
    const Case cases[] = {
        {u"{F43DF301-FF3D-11D2-BFF4-006097B78002}", k_Sample},  // 38 units
        {u"{f43df301-ff3d-11d2-bff4-006097b78002}", k_Sample},  // lower case
        {u"{F43dF301-Ff3D-11d2-BfF4-006097b78002}", k_Sample},  // mixed
        {u"F43DF301-FF3D-11D2-BFF4-006097B78002", k_Sample},    // 36 units
        {u"00112233-4455-6677-8899-aabbccddeeff", k_Ramp},
        {u"{00000000-0000-0000-0000-000000000000}", k_Zero},
        // 37 units: a brace at one end only.
        {u"{F43DF301-FF3D-11D2-BFF4-006097B78002", k_Zero},
        {u"F43DF301-FF3D-11D2-BFF4-006097B78002}", k_Zero},
        // 39 units, white space around the text, doubled braces.
        {u"{F43DF301-FF3D-11D2-BFF4-006097B78002}}", k_Zero},
        {u"{{F43DF301-FF3D-11D2-BFF4-006097B78002}", k_Zero},
        {u" {F43DF301-FF3D-11D2-BFF4-006097B78002}", k_Zero},
        {u"{F43DF301-FF3D-11D2-BFF4-006097B78002} ", k_Zero},
        {u" F43DF301-FF3D-11D2-BFF4-006097B78002", k_Zero},
        // A brace that is not at the start makes the text be read unwrapped.
        {u"F43DF301-FF3D-11D2-BFF4-006097B7800{", k_Zero},
        // Wrong separators and digits; a unit whose low byte is a digit.
        {u"{F43DF301+FF3D-11D2-BFF4-006097B78002}", k_Zero},
        {u"{F43DF301-FF3D-11D2-BFF4+006097B78002}", k_Zero},
        {u"{F43DF301-FF3D-11D2-BFF4-006097B7800G}", k_Zero},
        {u"{F43DF301-FF3D-11D2-BFF4-006097B7800\u0141}", k_Zero},
        {u"{F43DF301-FF3D-11D2-BFF4-006097B78002)", k_Zero},
        {u"(F43DF301-FF3D-11D2-BFF4-006097B78002}", k_Zero},
        // Dashes in other places.
        {u"{F43DF301-FF3D-11D2-BFF40-06097B78002}", k_Zero},
        {u"{F43DF301FF3D-11D2-BFF4-006097B78002-}", k_Zero},
        // The structure text is not a GUID text.
        {u"{0xf43df301,0xff3d,0x11d2,{0xbf,0xf4,0,0x60,0x97,0xb7,0x80,0x2}}", k_Zero},
        {u"", k_Zero},
        {u"{}", k_Zero},
        {nullptr, k_Zero},
    };
    for (const Case& c : cases) {
        const GUID actual = vksGuidFromString(c.text);
        EXPECT_TRUE(sameGuid(actual, c.expected))
            << (c.text ? std::u16string(c.text).size() : 0) << " units: " << describe(actual);
    }
}

TEST(GuidFromString, RefusesATextLongerThanTheForm) {
    std::u16string text = u"{F43DF301-FF3D-11D2-BFF4-006097B78002}";
    // The first 38 units are a valid text, so reading just those would succeed; the 10000 extra
    // digits must still cause a refusal.
    text += std::u16string(10000, u'0');
    EXPECT_TRUE(sameGuid(vksGuidFromString(text.c_str()), k_Zero));
}

TEST(GuidToString, WritesUpperCaseDigitsInBraces) {
    EXPECT_EQ(takeText(vksGuidToString(k_Zero)), u"{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(takeText(vksGuidToString(k_Sample)), u"{F43DF301-FF3D-11D2-BFF4-006097B78002}");
    EXPECT_EQ(takeText(vksGuidToString(k_Ramp)), u"{00112233-4455-6677-8899-AABBCCDDEEFF}");
    const GUID ones = {
        0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    EXPECT_EQ(takeText(vksGuidToString(ones)), u"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
}

TEST(GuidToString, RoundTripsThroughText) {
    for (const GUID& guid : {k_Zero, k_Sample, k_Ramp}) {
        // Kept as a raw pointer because it is read twice, the second time from its second unit,
        // and freed once at the end.
        WCHAR* text = vksGuidToString(guid);
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(sameGuid(vksGuidFromString(text), guid)) << describe(guid);
        // Skipping the opening brace leaves 37 units, which is neither form. For k_Zero this
        // cannot fail visibly, so the other two values carry the check.
        EXPECT_TRUE(sameGuid(vksGuidFromString(text + 1), k_Zero)) << "brace at the end only";
        vksFree(text);
    }
}

TEST(GuidToStructString, WritesACInitialiser) {
    EXPECT_EQ(takeText(vksGuidToStructString(k_Zero)), u"{0,0,0,{0,0,0,0,0,0,0,0}}");
    EXPECT_EQ(takeText(vksGuidToStructString(k_Sample)),
              u"{0xf43df301,0xff3d,0x11d2,{0xbf,0xf4,0,0x60,0x97,0xb7,0x80,0x2}}");
    const GUID ones = {
        0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    EXPECT_EQ(takeText(vksGuidToStructString(ones)),
              u"{0xffffffff,0xffff,0xffff,{0xff,0xff,0xff,0xff,0xff,0xff,0xff,0xff}}");
    EXPECT_EQ(takeText(vksGuidToStructString(k_Ramp)),
              u"{0x112233,0x4455,0x6677,{0x88,0x99,0xaa,0xbb,0xcc,0xdd,0xee,0xff}}");
}

TEST(DceGuidCompare, OrdersFieldByFieldAsUnsignedNumbers) {
    struct Case {
        const WCHAR* a;
        const WCHAR* b;
        int32_t expected;
    };
    // In most rows the first differing field favours a while later ones favour b, so the earlier
    // field has to win. The pairs around 0x80 and 0x7F would come out reversed in a signed
    // comparison. 0100 against 00FF is settled by the first byte, 1 against 0, before FF is
    // reached.
    const Case cases[] = {
        {u"00000002-0000-0000-0000-000000000000", u"00000001-FFFF-FFFF-FFFF-FFFFFFFFFFFF", 1},
        {u"00000001-0000-0000-0000-000000000001", u"00000001-0000-0000-0000-000000000000", 1},
        {u"80000000-0000-0000-0000-000000000000", u"7FFFFFFF-0000-0000-0000-000000000000", 1},
        {u"00000000-8000-0000-0000-000000000000", u"00000000-7FFF-FFFF-0000-000000000000", 1},
        {u"00000000-0000-8000-0000-000000000000", u"00000000-0000-7FFF-FFFF-000000000000", 1},
        {u"00000000-0000-0000-8000-000000000000", u"00000000-0000-0000-7FFF-FFFFFFFFFFFF", 1},
        {u"00000000-0000-0000-0100-000000000000", u"00000000-0000-0000-00FF-FFFFFFFFFFFF", 1},
        {u"00000000-0000-0000-0000-000000000080", u"00000000-0000-0000-0000-00000000007F", 1},
        {u"F43DF301-FF3D-11D2-BFF4-006097B78002", u"F43DF301-FF3D-11D2-BFF4-006097B78002", 0},
    };
    for (const Case& c : cases) {
        // Relies on the text reader: if it refused both texts, the two GUIDs would be equal and
        // the rows expecting 1 would fail.
        const GUID a = vksGuidFromString(c.a);
        const GUID b = vksGuidFromString(c.b);
        EXPECT_EQ(vksDceGuidCompare(a, b), c.expected) << std::u16string(c.a).size();
        // Swapping the operands must flip the sign exactly, so the answers are 1, 0 and -1 and not
        // just any positive or negative number.
        EXPECT_EQ(vksDceGuidCompare(b, a), -c.expected);
    }
}

}  // namespace
