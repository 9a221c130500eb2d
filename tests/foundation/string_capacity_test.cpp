// How strings size their buffers, and what they do when the heap runs out.

#include "foundation/string_base.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "failing_heap.h"
#include "string_test_support.h"

namespace {

using namespace zq::vyn;
using vks_test::FailingHeap;
using vks_test::holds;

// The tests pin down the capacity a string has after each kind of change, then repeat changes on a
// heap that refuses requests above a byte limit. Assignment, erase and replace keep a buffer or
// take an exact one, while append doubles the new length and falls back to the exact length if
// that is refused. When no buffer can be had, std::bad_alloc is raised and the string keeps its
// text, buffer and capacity. Strings needed as input are built before the failing heap is set up.
template <typename S>
class StringCapacity : public testing::Test {
protected:
    typedef typename S::value_type C;
    // A string of the given length, built exactly (capacity = length).
    static S filled(uint32_t length) { return S(length, C('x')); }
    // Capacity does not count the terminator, so a buffer holds one character more; for wide
    // strings, capacity 5 means 6 two-byte units, 12 bytes.
    static size_t bufferBytes(uint32_t capacity) { return (capacity + 1u) * sizeof(C); }
};

typedef testing::Types<WideString, NarrowString> BothWidths;
TYPED_TEST_SUITE(StringCapacity, BothWidths);

struct FitCase {
    uint32_t capacity;
    uint32_t length;
    uint32_t expected;
};

// Exactly the new length when the buffer is too small or more than twice
// the length; kept otherwise.
const FitCase k_FitCases[] = {
    {100, 3, 3}, {100, 60, 100}, {100, 50, 100}, {100, 49, 49}, {10, 20, 20},
    {10, 10, 10}, {0, 0, 0},     {5, 0, 0},      {1, 1, 1},     {2, 1, 2},
};

TYPED_TEST(StringCapacity, AssignEraseAndReplaceFollowTheFitRule) {
    typedef TypeParam S;
    // The limit lies between 50 and 49: 100 is exactly twice 50 and is kept, but more than twice
    // 49, so 49 gets a buffer of its own.
    for (const FitCase& c : k_FitCases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " -> " << c.length);
        S assigned = this->filled(c.capacity);
        assigned = this->filled(c.length);
        EXPECT_EQ(assigned.capacity(), c.expected);
        EXPECT_EQ(assigned.size(), c.length);

        // Erasing can only shorten, so the row that grows from 10 to 20 is left out here.
        if (c.length <= c.capacity) {
            S erased = this->filled(c.capacity);
            erased.erase(c.length);
            EXPECT_EQ(erased.capacity(), c.expected);
            EXPECT_EQ(erased.size(), c.length);
        }

        S replaced = this->filled(c.capacity);
        replaced.replace(0, S::npos, this->filled(c.length));
        EXPECT_EQ(replaced.capacity(), c.expected);
        EXPECT_EQ(replaced.size(), c.length);
    }
}

TYPED_TEST(StringCapacity, AppendGrowsToTwiceTheNewLength) {
    typedef TypeParam S;
    typedef typename S::value_type C;
    S s;
    EXPECT_EQ(s.capacity(), 0u);
    // Growth happens when the length reaches 1, 3 and 7, giving 2, 6 and 14; the pushes in between
    // fit.
    const uint32_t expected[] = {2, 2, 6, 6, 6, 6, 14, 14};
    for (uint32_t cap : expected) {
        s.push_back(C('a'));
        EXPECT_EQ(s.capacity(), cap) << s.size();
    }
    S t = this->filled(3);
    t.append(this->filled(2));
    EXPECT_EQ(t.capacity(), 10u);
    t.append(this->filled(5));  // fits: no growth
    EXPECT_EQ(t.capacity(), 10u);
    // The buffer is full at 10, so length 11 leads to 22. The resize to 30 doubles in the same
    // way, and a smaller reserve() does not shrink.
    t.append(1, C('y'));
    EXPECT_EQ(t.capacity(), 22u);
    t.resize(30);
    EXPECT_EQ(t.capacity(), 60u);
    t.reserve(10);
    EXPECT_EQ(t.capacity(), 60u);
}

TYPED_TEST(StringCapacity, AppendFallsBackToTheExactLength) {
    typedef TypeParam S;
    S s = this->filled(3);
    {
        // Appending 2 to 3 first asks for capacity 10, which is over the limit and refused, then
        // for exactly 5, which is just allowed.
        FailingHeap heap(this->bufferBytes(5));
        s.append(this->filled(2));
        EXPECT_EQ(FailingHeap::refused(), 1u);
    }
    EXPECT_EQ(s.capacity(), 5u);
    EXPECT_EQ(s.size(), 5u);
}

TYPED_TEST(StringCapacity, AppendWithoutMemoryLeavesTheStringAlone) {
    typedef TypeParam S;
    S s = this->filled(3);
    const typename S::value_type* before = s.c_str();
    // Room for 4 satisfies neither the request for 10 nor the one for 5, hence two refusals. It
    // still lets the checks below build a string of 3.
    FailingHeap heap(this->bufferBytes(4));
    try {
        s.append(this->filled(2));
        ADD_FAILURE() << "nothing raised";
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
    }
    EXPECT_EQ(FailingHeap::refused(), 2u);
    EXPECT_EQ(s.c_str(), before);
    EXPECT_TRUE(holds(s, this->filled(3)));
    EXPECT_EQ(s.capacity(), 3u);
}

TYPED_TEST(StringCapacity, EveryChangeWithoutMemoryLeavesTheStringAlone) {
    typedef TypeParam S;
    typedef typename S::value_type C;
    const S small = this->filled(2);
    const S large = this->filled(40);
    const S other = S(20, C('o'));
    const struct {
        const char* operation;
        std::function<void(S&)> change;
    } cases[] = {
        {"assign longer", [&](S& s) { s = large; }},
        {"assign much shorter", [&](S& s) { s = small; }},
        {"assign a part of itself", [&](S& s) { s.assign(s.c_str() + 15, 5); }},
        {"assign other width", [&](S& s) { s.assign(typename S::OtherWidth(3, 'w')); }},
        {"append", [&](S& s) { s += large; }},
        {"push_back", [&](S& s) { s.append(20 - s.size(), C('p')).push_back(C('q')); }},
        {"erase most", [&](S& s) { s.erase(2); }},
        {"replace longer", [&](S& s) { s.replace(2, 2, large); }},
        {"replace with itself", [&](S& s) { s.replace(2, 2, s); }},
        {"resize", [&](S& s) { s.resize(100); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        // Copied while the heap still works, which gives a full buffer of capacity 20. The pointer
        // taken next shows whether a failed change replaced the buffer.
        S s = other;
        const C* buffer = s.c_str();
        FailingHeap heap(0);
        EXPECT_THROW(c.change(s), std::bad_alloc);
        EXPECT_EQ(s.c_str(), buffer);
        EXPECT_TRUE(holds(s, other));
        EXPECT_EQ(s.capacity(), 20u);
    }
}

TYPED_TEST(StringCapacity, ConstructorsWithoutMemoryRaise) {
    typedef TypeParam S;
    const S source = this->filled(3);
    FailingHeap heap(0);
    // Even an empty string allocates, since its buffer holds the terminator, so default
    // construction can raise too.
    EXPECT_THROW(S empty, std::bad_alloc);
    EXPECT_THROW(S copy(source), std::bad_alloc);
    EXPECT_THROW(S both(source, source), std::bad_alloc);
    EXPECT_THROW(S tail(source, 1), std::bad_alloc);
    EXPECT_THROW(S converted("abc"), std::bad_alloc);
}

}  // namespace
