// The growable array: growth, copies and failures.

#include "foundation/vector.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "failing_heap.h"
#include "foundation/string_base.h"

namespace {

using namespace zq::vyn;
using vks_test::FailingHeap;

// An element that counts the live copies and can be told to refuse the
// next copy.
struct Tracked {
    // Shared by all the elements of a test, so each test has to start from zero.
    static inline int s_live = 0;
    // -1 never refuses. A value n of 0 or more lets n copies pass and then refuses each further
    // one, as the count stays at 0 until a test sets it again.
    static inline int s_copiesBeforeFailure = -1;

    explicit Tracked(int v) : value(v) { ++s_live; }
    Tracked(const Tracked& other) : value(other.value) {
        // Thrown before s_live is raised: no destructor runs for an object whose constructor
        // threw, so counting it first would leave the balance one too high.
        if (s_copiesBeforeFailure == 0) throw std::runtime_error("copy refused");
        if (s_copiesBeforeFailure > 0) --s_copiesBeforeFailure;
        ++s_live;
    }
    ~Tracked() { --s_live; }
    // Without assignment, and with no move constructor because the copy constructor is declared,
    // the vector can only place elements by copying them.
    Tracked& operator=(const Tracked&) = delete;

    int value;
};

class VectorTest : public testing::Test {
protected:
    void SetUp() override {
        Tracked::s_live = 0;
        Tracked::s_copiesBeforeFailure = -1;
    }
    // The vectors of a test body are gone by now, so any count but zero means an element was
    // leaked or destroyed twice.
    void TearDown() override { EXPECT_EQ(Tracked::s_live, 0); }
};

TEST_F(VectorTest, GrowsToTwiceTheSizePlusOne) {
    Vector<int> v;
    EXPECT_EQ(v.capacity(), 0u);
    EXPECT_EQ(v.begin(), nullptr);
    // Capacity after each push: a full vector goes from c to 2c + 1, so 0, 1, 3, 7, 15, and stays
    // put in between.
    const uint32_t expected[] = {1, 3, 3, 7, 7, 7, 7, 15};
    for (uint32_t i = 0; i < 8; ++i) {
        v.push_back(static_cast<int>(i));
        EXPECT_EQ(v.capacity(), expected[i]) << i;
    }
    for (uint32_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i], static_cast<int>(i));
}

TEST_F(VectorTest, CopiesHoldExactlyTheElements) {
    Vector<Tracked> v;
    for (int i = 0; i < 5; ++i) v.push_back(Tracked(i));
    EXPECT_EQ(v.capacity(), 7u);
    const Vector<Tracked> copy(v);
    EXPECT_EQ(copy.size(), 5u);
    // The copy is sized by the 5 elements and not by the source's capacity of 7.
    EXPECT_EQ(copy.capacity(), 5u);
    EXPECT_EQ(copy[4].value, 4);
    EXPECT_EQ(Tracked::s_live, 10);

    Vector<Tracked> assigned;
    assigned.push_back(Tracked(99));
    assigned = copy;
    EXPECT_EQ(assigned.size(), 5u);
    EXPECT_EQ(assigned[0].value, 0);
    // Three vectors of five; the element 99 that assigned held before must have been destroyed.
    EXPECT_EQ(Tracked::s_live, 15);

    const Vector<Tracked> empty;
    const Vector<Tracked> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.begin(), nullptr);
    EXPECT_EQ(emptyCopy.capacity(), 0u);
}

TEST_F(VectorTest, PushBackOfItsOwnElementWhileGrowing) {
    Vector<WideString> v;
    v.push_back(WideString(u"first"));
    v.push_back(WideString(u"second"));
    v.push_back(WideString(u"third"));  // full: capacity 3
    // The argument refers into the storage that this push replaces, so the element must be copied
    // before the old block is released.
    v.push_back(v[0]);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[3].compare(WideString(u"first")), 0);
    EXPECT_EQ(v[2].compare(WideString(u"third")), 0);
}

TEST_F(VectorTest, FailedGrowthLeavesTheVectorAsItWas) {
    Vector<Tracked> v;
    for (int i = 0; i < 3; ++i) v.push_back(Tracked(i));
    const Tracked* storage = v.begin();

    // Growing needs four copies, three old elements and the new one, so the third copy is refused
    // here. The temporary is built from an int and uses up none of the allowance.
    Tracked::s_copiesBeforeFailure = 2;  // fails while moving the old elements
    EXPECT_THROW(v.push_back(Tracked(3)), std::runtime_error);
    Tracked::s_copiesBeforeFailure = 3;  // fails on the new element
    EXPECT_THROW(v.push_back(Tracked(3)), std::runtime_error);
    Tracked::s_copiesBeforeFailure = -1;
    {
        // The inner block ends the heap failure before roomy needs to allocate below.
        FailingHeap heap(0);
        EXPECT_THROW(v.push_back(Tracked(3)), std::bad_alloc);
        EXPECT_THROW(Vector<Tracked> copy(v), std::bad_alloc);
    }
    EXPECT_EQ(v.begin(), storage);
    EXPECT_EQ(v.size(), 3u);
    EXPECT_EQ(v.capacity(), 3u);
    EXPECT_EQ(v[2].value, 2);
    EXPECT_EQ(Tracked::s_live, 3);

    // Room left: a failing copy adds nothing.
    Vector<Tracked> roomy;
    // Two pushes leave a capacity of 3, so the third needs no growth and fails in the element's
    // copy alone.
    roomy.push_back(Tracked(0));
    roomy.push_back(Tracked(1));
    Tracked::s_copiesBeforeFailure = 0;
    EXPECT_THROW(roomy.push_back(Tracked(2)), std::runtime_error);
    Tracked::s_copiesBeforeFailure = -1;
    EXPECT_EQ(roomy.size(), 2u);
}

TEST_F(VectorTest, SwapExchangesStorage) {
    Vector<int> a;
    Vector<int> b;
    a.push_back(1);
    const int* storage = a.begin();
    // The storage pointer itself must change hands; a swap that copied elements would give b
    // another address.
    swap(a, b);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(b.begin(), storage);
}

}  // namespace
