// Strings of both widths: construction, changing the text, parts, and the
// conversions between the widths.

#include "foundation/string_base.h"

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "string_test_support.h"

namespace {

using namespace zq::vyn;
using vks_test::holds;
using vks_test::show;
using vks_test::text;

// The typed tests run the same checks on wide and narrow strings, building their texts from ASCII
// literals through the fixture and comparing the result with an expected string. They cover
// construction, assignment, append, erase, replace, resize and copy, with attention to clipped
// ranges, null pointers and arguments that point into the string being changed. Positions up to
// and including the length are accepted, and larger ones raise OutOfRange2. The untyped tests at
// the end check the conversions between the two widths, where each unit is converted on its own.
template <typename S>
class StringTest : public testing::Test {
protected:
    typedef typename S::value_type Char;
    // Typed tests are templates derived from this class, so they must write this->t(...); a bare t
    // would not be looked up in the dependent base.
    static S t(const char* ascii) { return text<S>(ascii); }
};

typedef testing::Types<WideString, NarrowString> BothWidths;
TYPED_TEST_SUITE(StringTest, BothWidths);

// A raised OutOfRange2 with its full message.
#define EXPECT_OFFSET_OUT_OF_RANGE(statement)                                          \
    do {                                                                               \
        try {                                                                          \
            statement;                                                                 \
            ADD_FAILURE() << "no OutOfRange2 from " #statement;                        \
        } catch (const exception::OutOfRange2& e) {                                    \
            EXPECT_STREQ(e.what(), "Out of range: String offset out of range");        \
        }                                                                              \
    } while (0)

TYPED_TEST(StringTest, ConstructionFormsAllocateExactly) {
    typedef TypeParam S;
    typedef typename S::value_type C;
    const S abc = this->t("abc");
    const C* p = abc.c_str();
    const C withNul[] = {'a', 0, 'b'};
    // The null needs a type: a bare nullptr would fit the pointer constructors of both widths and
    // be ambiguous.
    const C* nullText = nullptr;

    const struct {
        const char* form;
        S made;
        S expected;
    } cases[] = {
        {"default", S(), this->t("")},
        {"terminated", S(p), this->t("abc")},
        {"null", S(nullText), this->t("")},
        {"pointer and count", S(withNul, 3), S(withNul, withNul + 3)},
        {"null and count", S(nullText, 5), this->t("")},
        {"range", S(p + 1, p + 3), this->t("bc")},
        {"count and character", S(4, C('x')), this->t("xxxx")},
        {"copy", S(abc), this->t("abc")},
        {"substring", S(abc, 1, 1), this->t("b")},
        {"substring to the end", S(abc, 1), this->t("bc")},
        {"substring at the end", S(abc, 3, 2), this->t("")},
        {"concatenation", S(abc, this->t("de")), this->t("abcde")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_TRUE(holds(c.made, c.expected)) << show(c.made);
        // Construction leaves no spare room, whatever the form; only later appends reserve more
        // than they need.
        EXPECT_EQ(c.made.capacity(), c.made.size());
    }
    // Index 3 is the "pointer and count" row, whose text has a zero in the middle. Inserting a row
    // above it would make this check a different string.
    EXPECT_TRUE(cases[3].made.containsNul());
    EXPECT_FALSE(abc.containsNul());
    // Position 3, the length, gives an empty tail in the table above; 4 is the first position that
    // is refused.
    EXPECT_OFFSET_OUT_OF_RANGE(S beyond(abc, 4));
    EXPECT_OFFSET_OUT_OF_RANGE(abc.substr(4));
    EXPECT_TRUE(holds(abc.substr(3), this->t("")));
    EXPECT_TRUE(holds(abc.substr(0, 2), this->t("ab")));
}

TYPED_TEST(StringTest, AssignReplacesTheText) {
    typedef TypeParam S;
    S s = this->t("hello");
    s = this->t("abc");
    EXPECT_TRUE(holds(s, this->t("abc")));
    s.assign(this->t("xyz").c_str(), 2);
    EXPECT_TRUE(holds(s, this->t("xy")));
    s = static_cast<const typename S::value_type*>(nullptr);
    EXPECT_TRUE(holds(s, this->t("")));

    // Itself, and its own buffer: nothing changes.
    s = this->t("abcdef");
    const S& same = s;
    s = same;
    EXPECT_TRUE(holds(s, this->t("abcdef")));
    s.assign(s.c_str());
    // A source that starts at the string's own first character is ignored together with its count,
    // so the text stays abcdef and is not cut to ab.
    s.assign(s.c_str(), 2);
    EXPECT_TRUE(holds(s, this->t("abcdef")));

    // A tail of its own text is read before the buffer changes, whether or
    // not the buffer stays.
    s.assign(s.c_str() + 4);
    EXPECT_TRUE(holds(s, this->t("ef")));
    // The step above shrank 6 characters to 2, and a capacity of 6 is more than twice 2, so it
    // took a new buffer. Here 10 is exactly twice 5, so the buffer is kept and the text moves down
    // inside it, source and target overlapping.
    s = this->t("0123456789");
    s.assign(s.c_str() + 3, 5);
    EXPECT_TRUE(holds(s, this->t("34567")));
}

TYPED_TEST(StringTest, AppendForms) {
    typedef TypeParam S;
    typedef typename S::value_type C;
    S s;
    s.append(this->t("ab"));
    // Position 1 and count 2 pick cd out of xcdx.
    s.append(this->t("xcdx"), 1, 2);
    s.append(this->t("ef").c_str());
    s.append(this->t("ghi").c_str(), 2);
    s.append(2, C('i'));
    s.push_back(C('j'));
    s += this->t("k");
    s += this->t("l").c_str();
    s += C('m');
    EXPECT_TRUE(holds(s, this->t("abcdefghiijklm"))) << show(s);
    // Position 3 is the end of abc, so nothing is added; position 4 below raises.
    s.append(this->t("abc"), 3, 1);  // the empty tail
    s.append(static_cast<const C*>(nullptr));
    EXPECT_EQ(s.size(), 14u);
    EXPECT_OFFSET_OUT_OF_RANGE(s.append(this->t("abc"), 4, 1));

    EXPECT_TRUE(holds(this->t("ab") + this->t("cd"), this->t("abcd")));
    EXPECT_TRUE(holds(this->t("ab") + this->t("cd").c_str(), this->t("abcd")));
    EXPECT_TRUE(holds(this->t("ab").c_str() + this->t("cd"), this->t("abcd")));
    EXPECT_TRUE(holds(this->t("ab") + C('c'), this->t("abc")));
    // Joining with + allocates exactly 3 + 2 = 5, where append on a full string of 3 would have
    // grown to 10.
    EXPECT_EQ((this->t("abc") + this->t("de").c_str()).capacity(), 5u);
    EXPECT_EQ((this->t("abc").c_str() + this->t("de")).capacity(), 5u);
}

TYPED_TEST(StringTest, AppendingItselfReadsTheMovedBuffer) {
    typedef TypeParam S;
    S s = this->t("abcdefgh");
    // Each round doubles the length: 8 * 2^5 = 256 = 8 * 32. From a full buffer of 8, rounds 1, 3
    // and 5 outgrow the capacity and move the text, while rounds 2 and 4 fit, so both ways of
    // appending the string to itself are exercised.
    for (int round = 0; round < 5; ++round) s.append(s);
    EXPECT_EQ(s.size(), 8u * 32);
    for (uint32_t i = 0; i < s.size(); i += 8) {
        ASSERT_EQ(S(s, i, 8).compare(this->t("abcdefgh")), 0) << i;
    }

    S t = this->t("abc");  // full: capacity 3
    // The source points into the buffer that this call has to replace, so it must be read before
    // the old buffer is released. The new capacity is twice 5, so the 10 characters after the next
    // append fit without another move.
    t.append(t.c_str() + 1, 2);
    EXPECT_TRUE(holds(t, this->t("abcbc")));
    t += t;
    EXPECT_TRUE(holds(t, this->t("abcbcabcbc")));
}

TYPED_TEST(StringTest, EraseRemovesClippedRanges) {
    typedef TypeParam S;
    const struct {
        uint32_t pos;
        uint32_t count;
        const char* left;
    } cases[] = {
        {0, 2, "cdef"}, {2, 2, "abef"}, {4, S::npos, "abcd"}, {6, 3, "abcdef"},
        {1, 100, "a"},  {0, S::npos, ""}, {3, 0, "abcdef"},
    };
    // Counts past the end are clipped: 100 from position 1 leaves only a. Position 6, the length,
    // is valid and removes nothing.
    for (const auto& c : cases) {
        S s = this->t("abcdef");
        s.erase(c.pos, c.count);
        EXPECT_TRUE(holds(s, this->t(c.left))) << c.pos << "," << c.count << ": " << show(s);
    }
    S s = this->t("abcdef");
    EXPECT_OFFSET_OUT_OF_RANGE(s.erase(7, 1));
    // The iterator form returns the place where the text after the removed range now begins.
    // Indexes 1 and 2 go, so d moves to index 1.
    typename S::value_type* next = s.erase(s.begin() + 1, s.begin() + 3);
    EXPECT_TRUE(holds(s, this->t("adef")));
    EXPECT_EQ(next, s.begin() + 1);
    EXPECT_EQ(*next, 'd');
    s.clear();
    EXPECT_TRUE(s.empty());
}

TYPED_TEST(StringTest, ReplaceGrowsAndShrinksAroundTheTail) {
    typedef TypeParam S;
    const struct {
        uint32_t pos;
        uint32_t count;
        const char* with;
        uint32_t withPos;
        uint32_t withCount;
        const char* result;
    } cases[] = {
        {1, 2, "XYZ", 0, S::npos, "aXYZdef"},    // longer
        {1, 3, "XY", 0, S::npos, "aXYef"},       // shorter
        {1, 2, "XY", 0, S::npos, "aXYdef"},      // same length
        {0, S::npos, "XY", 1, 5, "Y"},           // whole text, clipped part
        {6, 0, "XY", 0, 1, "abcdefX"},           // at the end
        {2, 2, "XY", 2, 1, "abef"},              // empty part
        {0, 0, "0123456789", 0, S::npos, "0123456789abcdef"},
    };
    for (const auto& c : cases) {
        S s = this->t("abcdef");
        s.replace(c.pos, c.count, this->t(c.with), c.withPos, c.withCount);
        EXPECT_TRUE(holds(s, this->t(c.result))) << c.result << " got " << show(s);
    }
    S s = this->t("abcdef");
    // Both positions are checked, the one in the string itself (7 > 6) and the one in the
    // replacement (2 > 1), and the text must be unchanged after either failure.
    EXPECT_OFFSET_OUT_OF_RANGE(s.replace(7, 1, this->t("x")));
    EXPECT_OFFSET_OUT_OF_RANGE(s.replace(0, 1, this->t("x"), 2));
    EXPECT_TRUE(holds(s, this->t("abcdef")));

    // With itself as the other string.
    s.replace(1, 1, s);
    // The single b gave way to the whole old text: a, then abcdef, then the tail cdef.
    EXPECT_TRUE(holds(s, this->t("aabcdefcdef")));
    // Characters 7 to 10 of the current text are cdef, and they replace the first five, aabcd. The
    // source lies in the tail that moves by one place, so it has to be read as it was before the
    // move.
    s.replace(0, 5, s, 7, 4);
    EXPECT_TRUE(holds(s, this->t("cdefefcdef")));
}

TYPED_TEST(StringTest, TooLongResultsRaiseBoundExceeded) {
    typedef TypeParam S;
    typedef typename S::value_type C;
    const char* message = "A request was made that would exceed the bounds: Resulting string too large";
    S s = this->t("abc");
    try {
        // The resulting length is 3 + (npos - 3) = npos exactly, with no wrap-around: npos itself
        // is already too large to be a length.
        s.append(S::npos - 3, C('x'));
        ADD_FAILURE() << "nothing raised";
    } catch (const exception::BoundExceeded2& e) {
        EXPECT_STREQ(e.what(), message);
    }
    EXPECT_TRUE(holds(s, this->t("abc")));
    EXPECT_THROW(S(S::npos, C('x')), exception::BoundExceeded2);
    EXPECT_THROW(s.reserve(S::npos), exception::BoundExceeded2);
}

TYPED_TEST(StringTest, ResizeCopyAndSwap) {
    typedef TypeParam S;
    typedef typename S::value_type C;
    S s = this->t("abc");
    s.resize(5, C('z'));
    EXPECT_TRUE(holds(s, this->t("abczz")));
    s.resize(2);
    EXPECT_TRUE(holds(s, this->t("ab")));
    // Growing without a fill character adds zeros, which count as part of the text; that is why
    // containsNul() is true.
    s.resize(3);
    EXPECT_EQ(s.size(), 3u);
    EXPECT_TRUE(s.containsNul());

    const S source = this->t("abcdef");
    C buffer[8] = {C('#'), C('#'), C('#'), C('#'), C('#'), C('#'), C('#'), C('#')};
    // The return value is the number of characters written, and the caller must add a terminator
    // if it needs one. The # at index 3 shows that nothing was written after cde.
    EXPECT_EQ(source.copy(buffer, 3, 2), 3u);
    EXPECT_TRUE(holds(S(buffer, 4), this->t("cde#")));  // no terminator written
    // From position 4 only two characters remain, so the count of 100 is clipped and the small
    // buffer is not overrun.
    EXPECT_EQ(source.copy(buffer, 100, 4), 2u);
    EXPECT_EQ(source.copy(buffer, 1, 6), 0u);
    EXPECT_OFFSET_OUT_OF_RANGE(source.copy(buffer, 1, 7));

    S a = this->t("first");
    S b = this->t("second one");
    const C* pa = a.c_str();
    const C* pb = b.c_str();
    swap(a, b);
    // The buffers themselves change owner and no text is copied, so pointers taken before the swap
    // stay valid but now belong to the other string.
    EXPECT_EQ(a.c_str(), pb);
    EXPECT_EQ(b.c_str(), pa);
    EXPECT_TRUE(holds(a, this->t("second one")));
    EXPECT_EQ(b.capacity(), 5u);
}

TEST(StringWidths, NarrowToWideWidensEveryByte) {
    // Bytes above 0x7F must be widened as unsigned values; through a signed char, 0xE9 would
    // become 0xFFE9.
    const char bytes[] = "a\xE9\xFF";
    const WideString wide(bytes);
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_EQ(wide[0], u'a');
    EXPECT_EQ(wide[1], 0x00E9);
    EXPECT_EQ(wide[2], 0x00FF);
    EXPECT_EQ(wide.capacity(), 3u);

    const char withNul[] = {'x', 0, 'y'};
    EXPECT_EQ(WideString(withNul, 3).size(), 3u);
    EXPECT_EQ(WideString(withNul, withNul + 3).size(), 3u);
    EXPECT_TRUE(WideString(static_cast<const char*>(nullptr)).empty());
    EXPECT_EQ(WideString(NarrowString(withNul, 3)).size(), 3u);
}

TEST(StringWidths, WideToNarrowKeepsLatin1AndMarksTheRest) {
    // The conversion goes unit by unit, so the surrogate pair 0xD83D 0xDE00 gives two question
    // marks, not one. 0x0100 is the first value that no longer fits a byte.
    const WCHAR units[] = {u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00, 0x0100, 0};
    const NarrowString narrow(units);
    EXPECT_STREQ(narrow.c_str(), "a\xE9????");
    EXPECT_EQ(narrow.capacity(), 6u);
    EXPECT_STREQ(NarrowString(units, 2).c_str(), "a\xE9");
    EXPECT_STREQ(NarrowString(units + 1, units + 3).c_str(), "\xE9?");

    // Every unit up to 0xFF survives the round trip.
    WideString all;
    for (uint32_t unit = 1; unit <= 0xFF; ++unit) all.push_back(static_cast<WCHAR>(unit));
    EXPECT_EQ(WideString(NarrowString(all)).compare(all), 0);
}

TEST(StringWidths, AssigningOtherWidthUsesTheFitRule) {
    // Starts with capacity 100, which is more than twice 3, so the assignment below takes an exact
    // buffer of 3. For de the capacity 3 is not more than twice 2 and stays.
    WideString wide(100, u'x');
    wide = "abc";
    EXPECT_EQ(wide.compare(WideString(u"abc")), 0);
    EXPECT_EQ(wide.capacity(), 3u);
    wide.assign(NarrowString("de"));
    EXPECT_EQ(wide.compare(WideString(u"de")), 0);
    EXPECT_EQ(wide.capacity(), 3u);

    NarrowString narrow(5, 'x');
    // Three units go into a capacity of 5, which is less than twice 3, so the buffer is kept.
    narrow = u"\u00E9\u20AC!";
    EXPECT_STREQ(narrow.c_str(), "\xE9?!");
    EXPECT_EQ(narrow.capacity(), 5u);
    narrow = static_cast<const WCHAR*>(nullptr);
    EXPECT_TRUE(narrow.empty());
}

}  // namespace
