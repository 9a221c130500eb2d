// The manager's sorted map: names kept in strcmp's order whatever order
// they come in, and a change that runs out of memory changes nothing.

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "ini_mgr/dialect/ini_mgr_sorted_map.h"
#include "support/allocation_fault.h"

namespace {

using Map = IniMgrSortedMap<std::string>;

std::vector<std::string> namesOf(const Map& map) {
    std::vector<std::string> names;
    for (const auto& pair : map) names.push_back(pair.first);
    return names;
}

std::vector<std::string> strcmpSorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcmp(a.c_str(), b.c_str()) < 0;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Names in the order they are put in.
class SortedMapOrder : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(SortedMapOrder, KeepsStrcmpOrderAndFindsEachName) {
    Map map;
    for (const std::string& name : GetParam()) map[name] = "value of " + name;
    const std::vector<std::string> expected = strcmpSorted(GetParam());
    EXPECT_EQ(namesOf(map), expected);
    for (const std::string& name : expected) {
        const auto found = map.find(name);
        ASSERT_NE(found, map.end()) << name;
        EXPECT_EQ(found->second, "value of " + name);
    }
    EXPECT_EQ(map.find("absent"), map.end());
    EXPECT_EQ(map.count("absent"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SortedMapOrder,
    testing::Values(std::vector<std::string>{"b", "a", "c"},
                    std::vector<std::string>{"a", "B", "b", "A"},
                    std::vector<std::string>{"abc", "ab", "", "a", "abd"},
                    std::vector<std::string>{"\xc3\xa9t\xc3\xa9", "z", "e", "\x7f"},
                    std::vector<std::string>{"Key10", "Key9", "Key1", "Key10", "Key2"},
                    std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"},
                    std::vector<std::string>{"h", "g", "f", "e", "d", "c", "b", "a"}));

TEST(SortedMap, EmplaceKeepsAnExistingValueAndEraseRemovesOnlyItsName) {
    Map map;
    EXPECT_TRUE(map.emplace("k", "first").second);
    const auto again = map.emplace("k", "second");
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->second, "first");
    map["j"] = "j";
    EXPECT_EQ(map.erase("absent"), 0u);
    EXPECT_EQ(map.erase("k"), 1u);
    EXPECT_EQ(namesOf(map), std::vector<std::string>{"j"});
}

// A name too long to sit inside its string goes into the middle of a full
// vector (eight pairs fill a map's first room), so both the name and the
// vector's growth allocate.
TEST(SortedMap, AnInsertionThatRunsOutOfMemoryLeavesTheMapAsItWas) {
    const std::string longName = "Middle name long enough to need a heap block of its own";
    uint32_t k = 1;
    for (;; ++k) {
        Map map;
        for (const char* name : {"A", "B", "C", "D", "W", "X", "Y", "Z"}) map[name] = name;
        const std::vector<std::string> before = namesOf(map);
        vks_test::AllocationFault fault(k);
        bool raised = false;
        try {
            map[longName] = "v";
        } catch (const std::bad_alloc&) {
            raised = true;
        }
        fault.pause();
        if (!fault.struck()) {
            EXPECT_FALSE(raised);
            EXPECT_EQ(namesOf(map),
                      (std::vector<std::string>{"A", "B", "C", "D", longName, "W", "X", "Y", "Z"}));
            break;
        }
        EXPECT_TRUE(raised) << "allocation " << k;
        EXPECT_EQ(namesOf(map), before) << "allocation " << k;
    }
    EXPECT_GE(k, 3u);
}

}  // namespace
