// Directory listings by wildcard pattern, under a temporary root: the full
// board paths of the entries that match, never a host path.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/osdep/path.h"
#include "path_test_support.h"
#include "support/temp_root.h"

namespace {

namespace fs = std::filesystem;
namespace path = zq::vyn::osdep::path;
using vks_test::units;
using zq::vyn::WideString;

typedef std::vector<std::u16string> List;

class PathFind : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.vkr", "b.VKR", "c.vkr.bak", "d.vkr", "vks.ini"}) {
            m_root.writeFile(std::string("/c/zq-rt/system/") + name, "x");
        }
        fs::create_directories(m_root.hostPath("/c/zq-rt/system/sub.vkr"));
    }

    // The listing in name order (the directory's own order is the host's).
    static List sorted(const WideString& pattern) {
        List list = units(path::findFiles(pattern));
        std::sort(list.begin(), list.end());
        return list;
    }

    vks_test::TempRoot m_root;
};

TEST_F(PathFind, ListsMatchingEntriesAsFullBoardPaths) {
    const List vkr = {u"/c/zq-rt/system/a.vkr", u"/c/zq-rt/system/d.vkr",
                      u"/c/zq-rt/system/sub.vkr"};
    EXPECT_EQ(sorted(u"/c/zq-rt/system/*.vkr"), vkr);
    // Either separator may come before the name pattern; the answers join
    // with "/".  Only the later one separates: a "\" before the last "/" is
    // part of a directory's name (here of none).
    EXPECT_EQ(sorted(u"/c/zq-rt/system\\*.vkr"), vkr);
    EXPECT_EQ(sorted(u"/c/zq-rt/system\\?.vkr"),
              (List{u"/c/zq-rt/system/a.vkr", u"/c/zq-rt/system/d.vkr"}));
    EXPECT_EQ(sorted(u"/c/zq-rt\\system/?.vkr"), List{});
    EXPECT_EQ(sorted(u"/c/zq-rt/system/vks.ini"), List{u"/c/zq-rt/system/vks.ini"});
    EXPECT_EQ(sorted(u"/c/zq-rt/system/*.bak"), List{u"/c/zq-rt/system/c.vkr.bak"});
}

TEST_F(PathFind, DotEntriesAreNamesLikeAnyOther) {
    const List all = sorted(u"/c/zq-rt/system/*");
    EXPECT_EQ(all.size(), 8u);
    EXPECT_EQ(all[0], u"/c/zq-rt/system/.");
    EXPECT_EQ(all[1], u"/c/zq-rt/system/..");
    EXPECT_EQ(sorted(u"/c/zq-rt/system/.*"), (List{u"/c/zq-rt/system/.", u"/c/zq-rt/system/.."}));
}

TEST_F(PathFind, GivesTheEmptyListForNoNamePatternOrNoDirectory) {
    const char16_t* patterns[] = {u"/c/zq-rt/system/",        u"/c/zq-rt/system\\",
                                  u"/c/zq-rt/missing/*",      u"",
                                  u"/c/zq-rt/system/a.vkr/*", u"/c/zq-rt/system/nothing*"};
    for (size_t i = 0; i < sizeof patterns / sizeof patterns[0]; ++i) {
        EXPECT_TRUE(path::findFiles(patterns[i]).empty()) << "pattern " << i;
    }
    // A zero unit in the pattern would let the system list something else.
    EXPECT_TRUE(path::findFiles(WideString(u"/c/zq-rt/system\0/*", 18)).empty());
}

TEST_F(PathFind, APatternWithoutDirectoryListsTheWorkingDirectory) {
    const fs::path saved = fs::current_path();
    fs::current_path(m_root.hostPath("/c/zq-rt/system"));
    List list = units(path::findFiles(WideString(u"*.vkr")));
    fs::current_path(saved);
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (List{u"./a.vkr", u"./d.vkr", u"./sub.vkr"}));
}

TEST_F(PathFind, KeepsWideUnitsOfTheDirectoryAsGiven) {
    // The directory reaches the system as "?"; the answers keep the caller's
    // text.
    m_root.writeFile("/c/?/a.vkr", "x");
    EXPECT_EQ(sorted(u"/c/\u4e2d/*.vkr"), List{u"/c/\u4e2d/a.vkr"});
}

}  // namespace
