// Client kinds, storage kinds, booleans and numbers as text.

#include <float.h>
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <limits>
#include <random>
#include <string>

#include "owned_text.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::takeText;

// The expected value has the parser's own result type, so the comparison involves no conversion
// between signed and unsigned.
template <typename Value>
struct ParseCase {
    const WCHAR* text;
    Value expected;
};

// Units beyond ASCII whose low byte is a letter, a digit or a blank: the
// parsers must see the whole unit, never its low byte.
const WCHAR k_WideZ[] = u"\u017Aul";         // 0x17A: low byte "z"
const WCHAR k_WideOne[] = u"\u0131";         // 0x131: low byte "1"
const WCHAR k_WideBlankFive[] = u"\u01205";  // 0x120: low byte " "

TEST(ClientText, ReadsTheNamesOfEachKindInAnyCase) {
    const ParseCase<int32_t> cases[] = {
        {u"zul", 1},     {u"ZUL", 1},           {u"Programmatic", 1}, {u"PROGRAMMATIC", 1},
        {u"spec", 2},    {u"Specification", 2}, {u"sPeC", 2},         {u"specs", 0},
        {u"", 0},        {u" zul", 0},          {u"zul ", 0},         {u"zu", 0},
        {u"Unknown", 0}, {k_WideZ, 0},          {nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vksClientFromString(c.text), c.expected)
            << (c.text ? std::u16string(c.text).size() : 0) << " units";
    }
}

TEST(ClientText, NamesEveryOtherValueUnknown) {
    EXPECT_EQ(std::u16string(vksClientToString(1)), u"Programmatic");
    EXPECT_EQ(std::u16string(vksClientToString(2)), u"Specification");
    for (int32_t value : {0, 3, 7, -1, INT32_MIN}) {
        EXPECT_EQ(std::u16string(vksClientToString(value)), u"Unknown") << value;
    }
    // Constant text: the same storage on every call.
    EXPECT_EQ(vksClientToString(7), vksClientToString(0));
}

TEST(StorageText, ReadsStaticAndFallsBackToDynamic) {
    const ParseCase<int32_t> cases[] = {
        {u"static", 1}, {u"STATIC", 1},  {u"Static", 1}, {u"dynamic", 0}, {u"DYNAMIC", 0},
        {u"fixed", 0},  {u"static ", 0}, {u"", 0},       {nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(vksAttributeStorageFromString(c.text), c.expected);
    EXPECT_EQ(std::u16string(vksAttributeStorageToString(1)), u"static");
    for (int32_t value : {0, 2, -1}) {
        EXPECT_EQ(std::u16string(vksAttributeStorageToString(value)), u"dynamic") << value;
    }
}

TEST(BoolText, OnlyWordsOfAssentAreTrue) {
    const ParseCase<int32_t> cases[] = {
        {u"true", 1}, {u"TRUE", 1},  {u"t", 1}, {u"T", 1},      {u"yes", 1},  {u"Yes", 1},
        {u"Y", 1},    {u"y", 1},     {u"1", 0}, {u"on", 0},     {u"yes ", 0}, {u" true", 0},
        {u"tru", 0},  {u"false", 0}, {u"", 0},  {u"\u0179", 0}, {nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(vksBoolFromString(c.text), c.expected);
    EXPECT_EQ(std::u16string(vksBoolToString(5)), u"True");
    EXPECT_EQ(std::u16string(vksBoolToString(-1)), u"True");
    EXPECT_EQ(std::u16string(vksBoolToString(0)), u"False");
}

TEST(I32FromString, AnswersWhatA32BitStrtolGives) {
    // Values out of range stop at the nearest limit and do not wrap: 4294967295 gives INT32_MAX,
    // where plain narrowing would give -1. The base is always ten, so "0x10" stops at the x with 0
    // and "010" is 10, not 8. A blank after the sign leaves no digits, hence 0. The unit 0x132 has
    // the low byte "2", yet the number before it stays 1 and does not become 12.
    const ParseCase<int32_t> cases[] = {
        {u"  -12abc", -12},
        {u"abc", 0},
        {u"", 0},
        {nullptr, 0},
        {u"+7", 7},
        {u"\t\n\v\f\r 42", 42},
        {u"0x10", 0},
        {u"010", 10},
        {u"2147483647", INT32_MAX},
        {u"2147483648", INT32_MAX},
        {u"4294967295", INT32_MAX},
        {u"99999999999999999999999", INT32_MAX},
        {u"-2147483648", INT32_MIN},
        {u"-2147483649", INT32_MIN},
        {u"- 5", 0},
        {k_WideOne, 0},
        {u"1\u0132", 1},
        {k_WideBlankFive, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vksI32FromString(c.text), c.expected)
            << (c.text ? std::u16string(c.text).size() : 0) << " units";
    }
}

TEST(U32FromString, AnswersWhatA32BitStrtoulGives) {
    // The range check applies to the digits before the sign. 4294967295 fits, so with a minus it
    // is negated modulo 2^32 and gives 1. 4294967296 does not fit, so the answer is the maximum,
    // with or without the minus.
    const ParseCase<uint32_t> cases[] = {
        {u"-1", 4294967295u},
        {u"4294967295", 4294967295u},
        {u"4294967296", 4294967295u},
        {u"18446744073709551616", 4294967295u},
        {u"-4294967295", 1u},
        {u"-4294967296", 4294967295u},
        {u"  +12x", 12u},
        {u"abc", 0u},
        {u"", 0u},
        {nullptr, 0u},
        {k_WideOne, 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(vksU32FromString(c.text), c.expected);
}

TEST(F64FromString, AnswersWhatStrtodGives) {
    const ParseCase<double> cases[] = {
        {u"0.1", 0.1},       {u"  -1.5e3xyz", -1500.0},
        {u"+.5", 0.5},       {u"1e-3", 0.001},
        {u"0x1p4", 16.0},    {u"abc", 0.0},
        {u"", 0.0},          {nullptr, 0.0},
        {u"1.5\u00B2", 1.5},  // a superscript two is no digit
        {u"1\u0135", 1.0},    // nor is a unit whose low byte is one
        {u"\u01202", 0.0},
    };
    for (const auto& c : cases) EXPECT_EQ(vksF64FromString(c.text), c.expected);
    EXPECT_EQ(vksF64FromString(u"1e999"), HUGE_VAL);
    EXPECT_EQ(vksF64FromString(u"-INF"), -HUGE_VAL);
    EXPECT_TRUE(isnan(vksF64FromString(u"nan")));
}

TEST(F64FromString, ReadsTextsOfAnyLength) {
    // Far longer than any stack buffer: leading blanks, and a number of 301
    // digits.
    std::u16string blanks(5000, u' ');
    EXPECT_EQ(vksF64FromString((blanks + u"2.5").c_str()), 2.5);
    std::u16string digits = u"1" + std::u16string(300, u'0');
    EXPECT_EQ(vksF64FromString(digits.c_str()), 1e300);
    // Reading must stop at the unit beyond ASCII. If it were skipped, the two halves would join
    // into a number of 602 digits, which overflows to infinity.
    EXPECT_EQ(vksF64FromString((digits + u"\u00E9" + digits).c_str()), 1e300);
}

TEST(IntegerToString, WritesEveryValueInDecimal) {
    // The magnitude 2147483648 does not fit an int32_t, so a conversion that negates the value
    // first would overflow here.
    EXPECT_EQ(takeText(vksI32ToString(INT32_MIN)), u"-2147483648");
    EXPECT_EQ(takeText(vksI32ToString(INT32_MAX)), u"2147483647");
    EXPECT_EQ(takeText(vksI32ToString(0)), u"0");
    EXPECT_EQ(takeText(vksI32ToString(-1)), u"-1");
    EXPECT_EQ(takeText(vksU32ToString(UINT32_MAX)), u"4294967295");
    EXPECT_EQ(takeText(vksU32ToString(0)), u"0");
    EXPECT_EQ(takeText(vksU32ToString(10)), u"10");
}

TEST(F64ToString, WritesFifteenSignificantDigits) {
    struct Case {
        double value;
        const char16_t* text;
    };
    // The exponent form starts at 1e15, where fifteen digits no longer reach the units, and below
    // 0.0001. Trailing zeros are dropped, which is why DBL_MIN shows only fourteen digits. The
    // sign is kept even for zero and NaN.
    const Case cases[] = {
        {0.1, u"0.1"},
        {1e20, u"1e+20"},
        {1.0 / 3.0, u"0.333333333333333"},
        {0.0, u"0"},
        {-0.0, u"-0"},
        {100.0, u"100"},
        {2.5, u"2.5"},
        {1e14, u"100000000000000"},
        {1e15, u"1e+15"},
        {123456789012345678.0, u"1.23456789012346e+17"},
        {0.0001, u"0.0001"},
        {0.00001, u"1e-05"},
        {1.5e-7, u"1.5e-07"},
        {DBL_MAX, u"1.79769313486232e+308"},
        {DBL_MIN, u"2.2250738585072e-308"},
        {5e-324, u"4.94065645841247e-324"},
        {HUGE_VAL, u"inf"},
        {-HUGE_VAL, u"-inf"},
        {NAN, u"nan"},
        {-NAN, u"-nan"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(takeText(vksF64ToString(c.value)), c.text) << c.value;
    }
}

// The text is the C library's "%.15g" for any double: compared on values of
// every exponent and sign, drawn from a fixed seed.
TEST(F64ToString, MatchesPrintfForArbitraryValues) {
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        const uint64_t bits = random();
        double value;
        // Copying the bits gives every kind of double a chance, including infinities, NaNs and
        // denormals.
        memcpy(&value, &bits, sizeof(value));
        // Random bits seldom form a whole number of moderate size, so every second round makes
        // one. The shift of 0 to 63 places keeps the sign and varies the magnitude from the full
        // 64-bit range down to 0 or -1.
        if (i % 2 == 0) value = static_cast<double>(static_cast<int64_t>(bits) >> (bits % 64));
        char expected[64];
        snprintf(expected, sizeof(expected), "%.15g", value);
        const std::u16string text = takeText(vksF64ToString(value));
        ASSERT_EQ(text, std::u16string(expected, expected + strlen(expected))) << expected;
    }
}

TEST(NumberText, RoundTripsThroughText) {
    // Both limits are included because the parser also answers them for numbers out of range; here
    // they must come from the exact digits.
    for (int32_t value : {INT32_MIN, -1, 0, 1, 12345, INT32_MAX}) {
        WCHAR* text = vksI32ToString(value);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(vksI32FromString(text), value);
        vksFree(text);
    }
    for (uint32_t value : {0u, 1u, 0x80000000u, UINT32_MAX}) {
        WCHAR* text = vksU32ToString(value);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(vksU32FromString(text), value);
        vksFree(text);
    }
}

}  // namespace
