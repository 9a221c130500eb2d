// The plain reader of settings files: the manager's reading of the dialect,
// without its lock, its creation of missing files, its ".bad" copies or its
// change of the file's permission bits.

#include "ini_mgr/dialect/plain_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ini_mgr/vks_ini_mgr.h"
#include "support/temp_root.h"

namespace {

constexpr char k_Jar[] = "/c/zq-rt/system/vksjar.ini";

mode_t modeOf(const vks_test::TempRoot& root, const char* path) {
    struct stat status {};
    EXPECT_EQ(stat(root.hostPath(path).c_str(), &status), 0);
    return status.st_mode & 07777;
}

struct PlainCase {
    const char* name;
    std::string text;
    FileRead result;
    std::string saved;  // the sections read, in the manager's saved form
};

void PrintTo(const PlainCase& c, std::ostream* out) { *out << c.name; }

class IniMgrReadPlain : public testing::TestWithParam<PlainCase> {};

// The file and its directory are left exactly as they were: no ".bad" copy
// of a file read in part, no temporary file, the mode kept.
TEST_P(IniMgrReadPlain, ReadsAsTheManagerAndChangesNothing) {
    const PlainCase& c = GetParam();
    vks_test::TempRoot root;
    root.writeFile(k_Jar, c.text);
    ASSERT_EQ(chmod(root.hostPath(k_Jar).c_str(), 0600), 0);
    const std::vector<std::string> before = root.listing();

    IniMgrSections sections;
    sections["Earlier"]["k"].value = "v";
    EXPECT_EQ(iniMgrReadPlain(k_Jar, sections), c.result);
    EXPECT_EQ(iniMgrWrite(sections), c.saved);

    EXPECT_EQ(root.listing(), before);
    EXPECT_EQ(root.readFile(k_Jar), c.text);
    EXPECT_EQ(modeOf(root, k_Jar), 0600u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, IniMgrReadPlain,
    testing::Values(PlainCase{"Whole", "[Jar]\r\nNextEndpt = 5\r\nname = \"a b\"\r\n",
                              FileRead::Read, "[Jar]\nNextEndpt = 5\nname = \"a b\"\n"},
                    PlainCase{"Empty", "", FileRead::Read, ""},
                    PlainCase{"StopsAtAFault", "[Jar]\nkept = 1\nno equals here\nlost = 2\n",
                              FileRead::ReadInPart, "[Jar]\nkept = 1\n"}),
    [](const testing::TestParamInfo<PlainCase>& info) { return std::string(info.param.name); });

TEST(IniMgrReadPlainFiles, AMissingFileIsNotCreated) {
    vks_test::TempRoot root;
    IniMgrSections sections;
    EXPECT_EQ(iniMgrReadPlain(k_Jar, sections), FileRead::Missing);
    EXPECT_TRUE(sections.empty());
    EXPECT_FALSE(root.exists(k_Jar));
    EXPECT_TRUE(root.listing().empty());
}

TEST(IniMgrReadPlainFiles, ADirectoryIsNoSettingsFile) {
    vks_test::TempRoot root;
    std::filesystem::create_directory(root.hostPath(k_Jar));
    IniMgrSections sections;
    EXPECT_EQ(iniMgrReadPlain(k_Jar, sections), FileRead::NotRegular);
}

// A manager holds the file's lock for its whole life; a plain read on the
// same task meanwhile would never return if it waited for the lock.
TEST(IniMgrReadPlainFiles, ReadsWhileAManagerHoldsTheLock) {
    vks_test::TempRoot root;
    root.writeFile(k_Jar, "[Jar]\nNextEndpt = 5\n");
    auto manager = std::make_unique<CvksIniMgr>(k_Jar, false, nullptr, false);
    IniMgrSections sections;
    EXPECT_EQ(iniMgrReadPlain(k_Jar, sections), FileRead::Read);
    EXPECT_EQ(sections["Jar"]["NextEndpt"].value, "5");
}

}  // namespace
