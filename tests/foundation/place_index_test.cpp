// The place index finds every record filed in it, through rebuilds and
// through hashes that collide, and finds no record it was not given.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/place_index.h"

namespace {

using zq::vyn::PlaceIndex;

struct HashCase {
    const char* what;
    // The hash of every record: its own, or one for all (every lookup then
    // walks past the others).
    bool collide;
    int records;
};

class PlaceIndexLookups : public ::testing::TestWithParam<HashCase> {};

TEST_P(PlaceIndexLookups, FindEveryRecordFiledAndNoOther) {
    const HashCase& c = GetParam();
    std::vector<std::string> names;
    PlaceIndex index;
    auto hashOf = [&](const std::string& name) {
        return c.collide ? 7u : zq::vyn::hashBytes(name.data(), name.size());
    };
    auto find = [&](const std::string& name) {
        if (index.empty()) return PlaceIndex::k_Free;
        return index[index.slotOf(hashOf(name),
                                  [&](uint32_t place) { return names[place] == name; })];
    };
    for (int i = 0; i < c.records; ++i) {
        const std::string name = "record" + std::to_string(i);
        ASSERT_EQ(find(name), PlaceIndex::k_Free) << c.what;
        index.reserveOneMore(names.size(), [&](uint32_t place) { return hashOf(names[place]); });
        names.push_back(name);
        index.add(hashOf(name), static_cast<uint32_t>(names.size() - 1));
    }
    for (int i = 0; i < c.records; ++i) {
        EXPECT_EQ(find(names[static_cast<size_t>(i)]), i) << c.what;
    }
    EXPECT_EQ(find("absent"), PlaceIndex::k_Free) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Hashes, PlaceIndexLookups,
                         ::testing::Values(HashCase{"none", false, 0}, HashCase{"one", false, 1},
                                           HashCase{"through several rebuilds", false, 1000},
                                           HashCase{"every hash the same", true, 100}));

TEST(PlaceIndexHash, IsFnv1aOverTheBytes) {
    EXPECT_EQ(zq::vyn::hashBytes("", 0), 2166136261u);
    EXPECT_EQ(zq::vyn::hashBytes("a", 1), 0xE40C292Cu);
    EXPECT_EQ(zq::vyn::hashBytes("foobar", 6), 0xBF9CF968u);
}

}  // namespace
