// Searching and comparing strings.

#include <gtest/gtest.h>

#include <vector>

#include "foundation/exception.h"
#include "foundation/string_base.h"
#include "string_test_support.h"

namespace {

using namespace zq::vyn;
using vks_test::text;

// Typed fixture: each test body below is compiled and run once per string width. The base class
// depends on the type parameter, so the tests must reach t() through this->.
template <typename S>
class StringSearch : public testing::Test {
protected:
    static S t(const char* ascii) { return text<S>(ascii); }
};

typedef testing::Types<WideString, NarrowString> BothWidths;
TYPED_TEST_SUITE(StringSearch, BothWidths);

// Serves as the expected "not found" result and also as an input: a start beyond any text, which
// makes find() fail and rfind() begin at the end.
constexpr uint32_t npos = 0xFFFFFFFFu;

// One search: start goes in as the second argument, and found is the index expected back, or npos.
struct SearchCase {
    const char* haystack;
    const char* needle;
    uint32_t start;
    uint32_t found;
};

TYPED_TEST(StringSearch, FindFirstOccurrenceAtOrAfterStart) {
    typedef TypeParam S;
    // An empty needle is found at start only while start is inside the text: from 3 it gives 3,
    // but from 6, the size of "abcabc", it gives npos. std::string would answer 6 there, and 0 for
    // an empty needle in an empty text.
    const SearchCase cases[] = {
        {"abcabc", "bc", 0, 1},         {"abcabc", "bc", 2, 4},        {"abcabc", "bc", 5, npos},
        {"abcabc", "", 3, 3},           {"abcabc", "", 6, npos},       {"", "", 0, npos},
        {"abcabc", "abcabcd", 0, npos}, {"abcabc", "c", 6, npos},      {"abcabc", "cab", 0, 2},
        {"aaab", "aab", 0, 1},          {"abcabc", "abc", npos, npos}, {"ab", "abc", 0, npos},
    };
    for (const SearchCase& c : cases) {
        const S haystack = this->t(c.haystack);
        EXPECT_EQ(haystack.find(this->t(c.needle), c.start), c.found)
            << c.haystack << " / " << c.needle << " from " << c.start;
        EXPECT_EQ(haystack.find(this->t(c.needle).c_str(), c.start), c.found);
        // One-character needles also go through the single-character overload. Testing needle[0]
        // first keeps the read of needle[1] inside the literal when the needle is empty.
        if (c.needle[0] != 0 && c.needle[1] == 0) {
            EXPECT_EQ(haystack.find(typename S::value_type(c.needle[0]), c.start), c.found);
        }
    }
}

TYPED_TEST(StringSearch, RfindLastOccurrenceStartingAtOrBeforeStart) {
    typedef TypeParam S;
    // Here start limits where a match may begin, not where it ends: "bc" from 4 gives 4, although
    // the match reaches index 5, and from 3 it gives 1. A start past the end is cut back, so "abc"
    // from 100 gives 3. Unlike find(), an empty needle matches at the end too, giving 6 for
    // "abcabc" and 0 for an empty text.
    const SearchCase cases[] = {
        {"abcabc", "bc", npos, 4}, {"abcabc", "bc", 4, 4},    {"abcabc", "bc", 3, 1},
        {"abcabc", "bc", 0, npos}, {"abcabc", "abc", 100, 3}, {"abcabc", "", 2, 2},
        {"abcabc", "", npos, 6},   {"ab", "abc", npos, npos}, {"", "", npos, 0},
        {"abcabc", "c", npos, 5},  {"abcabc", "c", 4, 2},     {"abcabc", "a", 0, 0},
        {"", "a", npos, npos},
    };
    for (const SearchCase& c : cases) {
        const S haystack = this->t(c.haystack);
        EXPECT_EQ(haystack.rfind(this->t(c.needle), c.start), c.found)
            << c.haystack << " / " << c.needle << " from " << c.start;
        if (c.needle[0] != 0 && c.needle[1] == 0) {
            EXPECT_EQ(haystack.rfind(typename S::value_type(c.needle[0]), c.start), c.found);
        }
    }
}

TYPED_TEST(StringSearch, SetSearches) {
    typedef TypeParam S;
    // The slash is at 4, the backslash at 7, the dot at 12 and the last character at 15. The
    // optional position is the first index examined, itself included, going forwards or backwards
    // by the function. An empty set contains nothing, so find_first_of() fails and
    // find_first_not_of() stops at 0.
    const S s = this->t("path/to\\file.txt");
    const S separators = this->t("/\\");
    EXPECT_EQ(s.find_first_of(separators), 4u);
    EXPECT_EQ(s.find_first_of(separators, 5), 7u);
    EXPECT_EQ(s.find_first_of(separators, 8), npos);
    EXPECT_EQ(s.find_first_of(this->t("")), npos);
    EXPECT_EQ(s.find_first_not_of(this->t("apht")), 4u);
    EXPECT_EQ(s.find_first_not_of(this->t("")), 0u);
    EXPECT_EQ(s.find_last_of(separators), 7u);
    EXPECT_EQ(s.find_last_of(separators, 6), 4u);
    EXPECT_EQ(s.find_last_of(separators, 3), npos);
    EXPECT_EQ(s.find_last_of(typename S::value_type('.')), 12u);
    EXPECT_EQ(s.find_last_not_of(this->t("txt.")), 11u);
    EXPECT_EQ(s.find_last_not_of(typename S::value_type('t')), 14u);
    EXPECT_EQ(s.find_last_not_of(typename S::value_type('t'), 13), 12u);
    EXPECT_EQ(this->t("").find_last_of(separators), npos);
    EXPECT_EQ(this->t("xxx").find_last_not_of(typename S::value_type('x')), npos);
    EXPECT_EQ(s.find_first_of(separators.c_str()), 4u);
}

// One pair with the exact results expected. compareNoCase also decides what each comparison
// operator must answer.
struct CompareCase {
    const char* a;
    const char* b;
    int32_t compare;
    int32_t compareNoCase;
};

// The results are the differences themselves, of characters (folded for
// compareNoCase) or of lengths.
const CompareCase k_CompareCases[] = {
    {"abc", "ABC", 'a' - 'A', 0},
    {"abc", "abc", 0, 0},
    {"ab", "abc", -1, -1},
    {"abcd", "ABC", 'a' - 'A', 1},
    {"[", "a", '[' - 'a', '[' - 'A'},  // folded to upper case, not lower
    {"a_b", "ab", '_' - 'b', '_' - 'B'},
    {"\xE9", "a", 0xE9 - 'a', 0xE9 - 'A'},       // unsigned bytes
    {"\xE9", "\xC9", 0xE9 - 0xC9, 0xE9 - 0xC9},  // only a-z fold
    {"", "", 0, 0},
    {"", "z", -1, -1},
};

TYPED_TEST(StringSearch, CompareAndCompareNoCase) {
    typedef TypeParam S;
    for (const CompareCase& c : k_CompareCases) {
        SCOPED_TRACE(testing::Message() << c.a << " : " << c.b);
        const S a = this->t(c.a);
        const S b = this->t(c.b);
        EXPECT_EQ(a.compare(b), c.compare);
        EXPECT_EQ(a.compareNoCase(b), c.compareNoCase);
        // The operators ignore case: "abc" == "ABC" holds although compare() gives 32 for that
        // pair. Code that needs an exact match has to call compare().
        EXPECT_EQ(a == b, c.compareNoCase == 0);
        EXPECT_EQ(a != b, c.compareNoCase != 0);
        EXPECT_EQ(a < b, c.compareNoCase < 0);
        EXPECT_EQ(a > b, c.compareNoCase > 0);
        EXPECT_EQ(a <= b, c.compareNoCase <= 0);
        EXPECT_EQ(a >= b, c.compareNoCase >= 0);
        EXPECT_EQ(a == b.c_str(), c.compareNoCase == 0);
        EXPECT_EQ(a.c_str() != b, c.compareNoCase != 0);
    }
}

TYPED_TEST(StringSearch, CompareNoCaseOfAPartWithACountedText) {
    typedef TypeParam S;
    const S s = this->t("xxHello");
    const S hello = this->t("HELLO world");
    // Position 2 with count 5 selects "Hello". A count of npos is cut to the same five characters,
    // while a count of 6 on the other side takes in the space after HELLO, so the lengths decide:
    // 5 - 6 = -1.
    EXPECT_EQ(s.compareNoCase(2, 5, hello.c_str(), 5), 0);
    EXPECT_EQ(s.compareNoCase(2, S::npos, hello.c_str(), 5), 0);
    EXPECT_EQ(s.compareNoCase(2, 5, hello.c_str(), 6), -1);
    EXPECT_EQ(s.compareNoCase(2, 5, this->t("HEL").c_str(), S::npos),
              2);  // stops at the terminator
    // A position equal to the size, 7, is valid and selects an empty part; one further throws.
    EXPECT_EQ(s.compareNoCase(7, 1, this->t("").c_str(), 3), 0);
    EXPECT_THROW(s.compareNoCase(8, 1, hello.c_str(), 1), exception::OutOfRange2);
}

// The comparisons take several characters at a time; whatever the length,
// the position of the first difference and the characters around the
// letters, they must answer what a plain character loop answers.
TYPED_TEST(StringSearch, ComparisonsAgreeWithACharacterLoop) {
    typedef TypeParam S;
    typedef typename S::value_type C;
    // The neighbours of both letter ranges catch a fold that is off by one. 0xC1, 0xE1 and 0xFA
    // are 'A', 'a' and 'z' with the top bit set, which must not fold, and 0 checks that a zero
    // inside the text does not end the comparison.
    std::vector<uint32_t> probes = {'a', 'A', 'z',  'Z',  'm',  'M',  '`',  '{', '@',
                                    '[', 0,   0x7F, 0x80, 0xC1, 0xE1, 0xFA, 0xFF};
    // These values need two-byte units. Many have a byte that looks like a letter, such as 0x61 in
    // 0x0161, so folding byte by byte instead of by whole unit would give a wrong answer.
    if (sizeof(C) == 2) {
        probes.insert(probes.end(),
                      {0x0141, 0x0161, 0x017A, 0xFF41, 0xFF61, 0x8041, 0x8061, 0x7A61, 0xFFFF});
    }
    // The reference answer: the difference of the first unequal units, taken as unsigned values
    // and folded to upper case on request, or else the difference of the lengths.
    auto loop = [](const S& a, const S& b, bool fold) {
        auto value = [fold](C c) {
            const uint32_t u = string_detail::unitValue(c);
            return fold && u >= 'a' && u <= 'z' ? u - 0x20 : u;
        };
        for (uint32_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (value(a[i]) != value(b[i])) {
                return static_cast<int32_t>(value(a[i])) - static_cast<int32_t>(value(b[i]));
            }
        }
        return static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size());
    };
    // Lengths on and around multiples of 4, 8, 16 and 32 exercise whole blocks as well as leftover
    // characters.
    for (uint32_t length :
         {1u, 3u, 4u, 5u, 7u, 8u, 9u, 12u, 15u, 16u, 17u, 23u, 31u, 32u, 33u, 48u}) {
        for (uint32_t at = 0; at < length; ++at) {
            // Letters that differ in case only, before and after the probe.
            S a;
            S b;
            for (uint32_t i = 0; i < length; ++i) {
                // The patterns have periods 2 and 3, so the case differs at some indexes and
                // agrees at others: index 1 has q in both, index 2 has Q against q. With a later
                // probe, compare() already stops at index 2, while compareNoCase() has to go on to
                // the probe.
                a.push_back(C(i % 2 ? 'q' : 'Q'));
                b.push_back(C(i % 3 ? 'q' : 'Q'));
            }
            for (uint32_t x : probes) {
                for (uint32_t y : probes) {
                    // Only the unit at the probe position is overwritten, so the strings can be
                    // reused for every pair of probes.
                    a[at] = static_cast<C>(x);
                    b[at] = static_cast<C>(y);
                    ASSERT_EQ(a.compare(b), loop(a, b, false))
                        << length << "@" << at << " " << x << ":" << y;
                    ASSERT_EQ(a.compareNoCase(b), loop(a, b, true))
                        << length << "@" << at << " " << x << ":" << y;
                    // A case-only difference at the probe must not hide
                    // what follows it.
                    const S longer = b + C('r');
                    ASSERT_EQ(a.compareNoCase(longer), loop(a, longer, true));
                    // Holds the units before the probe, none when at is 0. It equals the start of
                    // b apart from case, so compareNoCase() must fall through to the lengths and
                    // give at - length.
                    const S shorter(a, 0, at);
                    ASSERT_EQ(shorter.compareNoCase(b), loop(shorter, b, true));
                    ASSERT_EQ(b.compare(shorter), loop(b, shorter, false));
                }
            }
        }
    }
}

// Only ASCII letters fold, so a macron pair stays different by 1. A unit above Latin-1 must not
// stop the ASCII letter after it from folding either.
TEST(StringCompare, WideUnitsAboveLatin1CompareByValue) {
    const WideString a(u"\u0101");  // a with macron; its capital is U+0100
    const WideString b(u"\u0100");
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.compareNoCase(b), 1);
    EXPECT_TRUE(WideString(u"\u20ACa") == WideString(u"\u20ACA"));
}

TEST(TerminatedTextCompare, FollowsTheStringRules) {
    // Only the sign is checked here, not the size of the result. "[" sorts before "a" as it stands
    // but after it once folded, since 0x5B lies between 'A' and 'a'.
    const struct {
        const char* a;
        const char* b;
        int sign;
        int signNoCase;
    } cases[] = {
        {"abc", "ABC", 1, 0}, {"abc", "abd", -1, -1}, {"ab", "abc", -1, -1},
        {"[", "a", -1, 1},    {"", "", 0, 0},         {"\xE9", "a", 1, 1},
    };
    auto sign = [](int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " : " << c.b);
        const WideString wa(c.a);
        const WideString wb(c.b);
        EXPECT_EQ(sign(compareText(wa.c_str(), wb.c_str())), c.sign);
        EXPECT_EQ(sign(compareTextNoCase(wa.c_str(), wb.c_str())), c.signNoCase);
        EXPECT_EQ(sign(compareTextNoCase(c.a, c.b)), c.signNoCase);
    }
    // A null pointer compares like an empty text: equal to "" and less than "a". The cast selects
    // the narrow overload.
    EXPECT_EQ(compareTextNoCase(static_cast<const char*>(nullptr), ""), 0);
    EXPECT_LT(compareText(nullptr, u"a"), 0);
    // Nothing after the first zero counts.
    const WCHAR a[] = {u'a', 0, u'x'};
    const WCHAR b[] = {u'A', 0, u'y'};
    EXPECT_EQ(compareTextNoCase(a, b), 0);
}

}  // namespace
