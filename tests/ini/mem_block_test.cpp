// MemBlock and ListMemBlock: zero-filled growth, the 1-based positions with
// their special values, the searches and the sorted insertion.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ini/ini.h"
#include "ini_test_util.h"

namespace {

// The order is worked out by comparison rather than by a - b, which could overflow for ints far
// apart. Only the sign matters to a search or sort: negative when the key belongs before the
// element.
int compareInts(const void* key, const void* element) {
    const int a = *static_cast<const int*>(key);
    const int b = *static_cast<const int*>(element);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A comparator that also counts how often it was called.
int s_calls = 0;
// The count runs on from call to call, so a test has to set s_calls to zero before each search it
// measures.
int countingCompare(const void* key, const void* element) {
    ++s_calls;
    return compareInts(key, element);
}

struct IntList {
    ListMemBlock list;
    IntList() { EXPECT_EQ(ListMemBlockInit(&list, sizeof(int), 0), 0); }
    // The default constructor runs first, so the list is initialised before the inserts. Position
    // 0 appends, which keeps the order of the vector.
    explicit IntList(const std::vector<int>& values) : IntList() {
        for (int v : values) EXPECT_EQ(ListMemBlockInsert(&list, 0, &v, 1), 0);
    }
    ~IntList() { ListMemBlockFree(&list); }
    // Reading starts at 1 because position 0 would give the last element instead of the first.
    std::vector<int> values() const {
        std::vector<int> out;
        for (uint32_t i = 1; i <= ListMemBlockCount(&list); ++i) {
            out.push_back(*static_cast<int*>(ListMemBlockElement(&list, static_cast<int32_t>(i))));
        }
        return out;
    }
};

TEST(MemBlock, NewAndGrownBytesAreZero) {
    MemBlock block;
    ASSERT_EQ(MemBlockInit(&block, 16), 0);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(block.data[i], 0);
    // A nonzero pattern makes stale bytes visible. After the shrink to 8, bytes 8 to 15 may still
    // hold 0xAB in memory, so growing to 32 has to clear from byte 8 on, not just from the earlier
    // size of 16.
    memset(block.data, 0xAB, 16);
    ASSERT_EQ(MemBlockResize(&block, 8), 0);
    ASSERT_EQ(MemBlockResize(&block, 32), 0);
    EXPECT_EQ(block.size, 32u);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(block.data[i], 0xAB);
    for (uint32_t i = 8; i < 32; ++i) EXPECT_EQ(block.data[i], 0) << i;
    uint8_t* before = block.data;
    // Resizing to the size the block already has succeeds and must not move the data.
    ASSERT_EQ(MemBlockResize(&block, 32), 0);
    EXPECT_EQ(block.data, before);
    MemBlockFree(&block);
    EXPECT_EQ(block.data, nullptr);
}

TEST(MemBlock, FailedAllocationLeavesTheBlockAsItWas) {
    MemBlock block;
    ASSERT_EQ(MemBlockInit(&block, 4), 0);
    block.data[0] = 7;
    {
        // The limit holds only inside these braces, so the checks after them see the block once
        // the limit has ended.
        ini_test::HeapLimit limit(1);
        EXPECT_EQ(MemBlockResize(&block, 4096), IniErrNoMemory);
        MemBlock other;
        EXPECT_EQ(MemBlockInit(&other, 10), IniErrNoMemory);
        EXPECT_EQ(other.data, nullptr);
    }
    EXPECT_EQ(block.size, 4u);
    EXPECT_EQ(block.data[0], 7);
    MemBlockFree(&block);
}

// With three elements, 1 to 3 insert before that element, while 0 and 4 (one past the count) both
// append and -1 goes to the front. Anything further out is refused and the list stays as it was.
// Each case starts from a fresh list, so no insert affects the next.
TEST(ListMemBlock, InsertPositions) {
    struct Case {
        int32_t position;
        int32_t result;
        std::vector<int> after;
    } cases[] = {
        {1, 0, {9, 1, 2, 3}},          {2, 0, {1, 9, 2, 3}},           {3, 0, {1, 2, 9, 3}},
        {0, 0, {1, 2, 3, 9}},          {4, 0, {1, 2, 3, 9}},           {-1, 0, {9, 1, 2, 3}},
        {5, IniErrInvalid, {1, 2, 3}}, {-2, IniErrInvalid, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        IntList list({1, 2, 3});
        const int nine = 9;
        EXPECT_EQ(ListMemBlockInsert(&list.list, c.position, &nine, 1), c.result) << c.position;
        EXPECT_EQ(list.values(), c.after) << c.position;
    }
    // Into an empty list, the front is the end; a null source gives zeroes.
    IntList empty;
    const int pair[] = {5, 6};
    EXPECT_EQ(ListMemBlockInsert(&empty.list, -1, pair, 2), 0);
    // The pair gives 5 6, and the zeroed element takes position 2, pushing the 6 to position 3.
    EXPECT_EQ(ListMemBlockInsert(&empty.list, 2, nullptr, 1), 0);
    EXPECT_EQ(empty.values(), (std::vector<int>{5, 0, 6}));
}

TEST(ListMemBlock, ElementPositionsAndCopies) {
    IntList list({10, 20, 30});
    struct Case {
        int32_t position;
        // Zero can serve as the mark because no element of the list has that value.
        int expected;  // 0: no element
    } cases[] = {{1, 10}, {3, 30}, {0, 30}, {-1, 10}, {4, 0}, {-2, 0}};
    for (const Case& c : cases) {
        const int* element = static_cast<int*>(ListMemBlockElement(&list.list, c.position));
        if (c.expected == 0) {
            EXPECT_EQ(element, nullptr) << c.position;
        } else {
            ASSERT_NE(element, nullptr) << c.position;
            EXPECT_EQ(*element, c.expected) << c.position;
        }
    }
    int copy[2] = {};
    EXPECT_EQ(ListMemBlockGet(&list.list, 2, copy, 2), 0);
    EXPECT_EQ(copy[0], 20);
    EXPECT_EQ(copy[1], 30);
    // Two elements from position 3 would need a fourth one, so the whole copy is refused rather
    // than cut short.
    EXPECT_EQ(ListMemBlockGet(&list.list, 3, copy, 2), IniErrInvalid);

    IntList empty;
    EXPECT_EQ(ListMemBlockElement(&empty.list, 0), nullptr);
    EXPECT_EQ(ListMemBlockElement(&empty.list, -1), nullptr);
}

TEST(ListMemBlock, RemoveClosesTheGap) {
    IntList list({1, 2, 3, 4, 5});
    int removed[2] = {};
    EXPECT_EQ(ListMemBlockRemove(&list.list, 2, 2, removed), 0);
    EXPECT_EQ(removed[0], 2);
    EXPECT_EQ(removed[1], 3);
    EXPECT_EQ(list.values(), (std::vector<int>{1, 4, 5}));
    // Of 1 4 5, position 0 takes the last element and -1 then takes the first, which leaves 4.
    EXPECT_EQ(ListMemBlockRemove(&list.list, 0, 1, nullptr), 0);
    EXPECT_EQ(ListMemBlockRemove(&list.list, -1, 1, nullptr), 0);
    EXPECT_EQ(list.values(), (std::vector<int>{4}));
    // A range running past the end is refused as a whole: the one element that does exist at
    // position 1 stays in the list.
    EXPECT_EQ(ListMemBlockRemove(&list.list, 1, 2, nullptr), IniErrInvalid);
    EXPECT_EQ(ListMemBlockRemove(&list.list, 2, 1, nullptr), IniErrInvalid);
    EXPECT_EQ(list.values(), (std::vector<int>{4}));
}

TEST(ListMemBlock, LinearFindFromAStartPosition) {
    IntList list({7, 8, 7, 9});
    const int seven = 7;
    const int nine = 9;
    const int absent = 1;
    EXPECT_EQ(ListMemBlockFind(&list.list, -1, &seven, compareInts), 1);
    EXPECT_EQ(ListMemBlockFind(&list.list, 1, &seven, compareInts), 1);
    // The start position itself is included in the search, so starting at 1 finds the first 7 and
    // starting at 2 passes it and finds the one at 3.
    EXPECT_EQ(ListMemBlockFind(&list.list, 2, &seven, compareInts), 3);
    // Position 0 starts at the last element, so only the 9 is looked at and the earlier sevens are
    // not found.
    EXPECT_EQ(ListMemBlockFind(&list.list, 0, &seven, compareInts), 0);
    EXPECT_EQ(ListMemBlockFind(&list.list, 0, &nine, compareInts), 4);
    EXPECT_EQ(ListMemBlockFind(&list.list, 1, &absent, compareInts), 0);
    // Without a comparator the elements are compared bytewise.
    EXPECT_EQ(ListMemBlockFind(&list.list, -1, &nine, nullptr), 4);
    // The bytewise search leaves the element size in this global.
    EXPECT_EQ(gListMemBlockCompareSize, sizeof(int));
}

TEST(ListMemBlock, BinaryFindProbesTheMiddle) {
    std::vector<int> values;
    for (int v = 0; v < 100; v += 2) values.push_back(v);
    IntList list(values);
    for (int v = -1; v <= 100; ++v) {
        s_calls = 0;
        const int32_t position = ListMemBlockBinaryFind(&list.list, &v, countingCompare);
        // The list holds 0, 2, ... 98, so an even v sits at index v / 2, which is position v / 2 +
        // 1. Odd values and those beyond either end give 0.
        EXPECT_EQ(position, (v >= 0 && v % 2 == 0 && v < 100) ? v / 2 + 1 : 0) << v;
        EXPECT_LE(s_calls, 6) << v;  // ceil(log2(50))
    }
    // The first probe is (0 + 49) / 2.
    s_calls = 0;
    // Index 24 holds 48, so the first probe hits and the result is position 25.
    const int middle = 48;
    EXPECT_EQ(ListMemBlockBinaryFind(&list.list, &middle, countingCompare), 25);
    EXPECT_EQ(s_calls, 1);
    IntList empty;
    EXPECT_EQ(ListMemBlockBinaryFind(&empty.list, &middle, compareInts), 0);
}

TEST(ListMemBlock, SortedInsertKeepsOrderAndGoesBeforeAnEqualElement) {
    // Elements are (key, tag) pairs compared on the key only.
    struct Pair {
        int key;
        int tag;
    };
    auto byKey = [](const void* a, const void* b) {
        return compareInts(&static_cast<const Pair*>(a)->key, &static_cast<const Pair*>(b)->key);
    };
    // IntList holds ints only, so this list of pairs is set up here and freed by hand at the end.
    ListMemBlock list;
    ASSERT_EQ(ListMemBlockInit(&list, sizeof(Pair), 0), 0);
    const Pair inserts[] = {{5, 0}, {1, 0}, {9, 0}, {5, 1}, {7, 0}, {0, 0}, {10, 0}, {5, 2}};
    for (const Pair& p : inserts) EXPECT_GE(ListMemBlockSortedInsert(&list, &p, byKey), 1);
    std::string order;
    for (int32_t i = 1; i <= static_cast<int32_t>(ListMemBlockCount(&list)); ++i) {
        const Pair* p = static_cast<Pair*>(ListMemBlockElement(&list, i));
        order += std::to_string(p->key) + (p->key == 5 ? "/" + std::to_string(p->tag) : "") + " ";
    }
    // Equal keys: where the search met one, the newer element went before it.
    EXPECT_EQ(order, "0 1 5/1 5/2 5/0 7 9 10 ");
    ListMemBlockFree(&list);
}

TEST(ListMemBlock, SortOrdersTheElements) {
    IntList list({5, 3, 9, 1, 3, 7, 2, 8, 6, 4, 0, 11, 15, 13, 12, 14, 10, 19, 18, 17, 16});
    ListMemBlockSort(&list.list, compareInts);
    std::vector<int> values = list.values();
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // The order alone would also hold if elements were lost; the input is 0 to 19 with 3 twice,
    // hence 21.
    EXPECT_EQ(values.size(), 21u);
    // Out of memory the sort still completes, in place.
    IntList again({3, 1, 2});
    {
        ini_test::HeapLimit limit(1);
        ListMemBlockSort(&again.list, compareInts);
    }
    EXPECT_EQ(again.values(), (std::vector<int>{1, 2, 3}));
}

TEST(ListMemBlock, GrowsGeometrically) {
    IntList list;
    // Made after the list, so that setting up the list is not counted.
    ini_test::HeapLimit counter(0);
    for (int v = 0; v < 10000; ++v) ASSERT_EQ(ListMemBlockInsert(&list.list, 0, &v, 1), 0);
    // Growth by a fixed step of 500 elements or fewer would need about 20 or more enlargements for
    // 10000 inserts, whereas doubling from one element needs 14.
    EXPECT_LT(ini_test::HeapLimit::count(), 20);
    EXPECT_EQ(ListMemBlockCount(&list.list), 10000u);
    EXPECT_GE(ListMemBlockCapacity(&list.list), 10000u);
}

}  // namespace
