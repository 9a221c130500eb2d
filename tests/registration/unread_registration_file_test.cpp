// A registration file read in part -- a read that fails part way, an
// encoding the INI library does not read -- is kept as "vks.vkr.bad" before
// the construction writes over it: the same bytes, the same mode, an older
// copy replaced, one error line.  Where no copy can be made, the file is not
// written over at all.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "registrar/didevur_registrar_fixture.h"
#include "support/read_fault.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::construct;
using vks_test::k_RegistrationFile;
using vks_test::tracedBy;

constexpr char k_BadCopy[] = "/c/zq-rt/system/vks.vkr.bad";

struct UnreadCase {
    const char* name;
    std::string bytes;
    bool readError;  // the first read of the file fails after 12 bytes
    mode_t mode;
    bool olderCopy;  // a copy of another time is there, open to all
};

void PrintTo(const UnreadCase& c, std::ostream* out) { *out << c.name; }

mode_t modeOf(const std::string& hostPath) {
    struct stat status;
    return stat(hostPath.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

std::vector<std::string> errorLines(const std::vector<std::string>& lines) {
    std::vector<std::string> errors;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(errors),
                 [](const std::string& line) { return line.rfind("Error:", 0) == 0; });
    return errors;
}

class UnreadRegistrationFile : public testing::TestWithParam<UnreadCase> {
protected:
    void lay(const std::string& target, const std::string& bytes, mode_t mode) {
        dir.root().writeFile(target, bytes);
        ASSERT_EQ(chmod(dir.root().hostPath(target).c_str(), mode), 0);
    }

    vks_test::SystemDirectory dir;
};

TEST_P(UnreadRegistrationFile, IsKeptAsItsBadCopyBeforeItIsWrittenOver) {
    const UnreadCase& c = GetParam();
    lay(k_RegistrationFile, c.bytes, c.mode);
    if (c.olderCopy) lay(k_BadCopy, "older copy", 0666);
    std::vector<std::string> lines;
    {
        vks_test::ReadFailingPartWay fault(c.readError ? "/vks.vkr" : "/none", 12);
        lines = tracedBy([] { construct(); });
        EXPECT_EQ(vks_test::ReadFailingPartWay::struck(), c.readError);
    }
    ASSERT_TRUE(dir.root().exists(k_BadCopy));
    EXPECT_EQ(dir.root().readFile(k_BadCopy), c.bytes);
    EXPECT_EQ(modeOf(dir.root().hostPath(k_BadCopy)), c.mode);
    const std::vector<std::string> errors = errorLines(lines);
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(lines);
    EXPECT_EQ(errors[0],
              "Error: registration file /c/zq-rt/system/vks.vkr was not read to its end; it is "
              "kept as /c/zq-rt/system/vks.vkr.bad before it is written");
    // Then the construction wrote the file as it does after any failed read.
    EXPECT_NE(dir.registration(), c.bytes);
    EXPECT_NE(dir.registration().find("[ZULComponents]"), std::string::npos);
    EXPECT_TRUE(dir.root().temporaryFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadRegistrationFile,
    testing::Values(UnreadCase{"ReadErrorPartWay", "[ZUL]\nCacheSize=7\n[kept]\nonly=in the copy\n",
                               true, 0640, true},
                    UnreadCase{"Utf16", std::string("\xFF\xFE[\0Z\0U\0L\0]\0", 12), false, 0600,
                               false}),
    [](const testing::TestParamInfo<UnreadCase>& info) { return std::string(info.param.name); });

TEST(UnreadRegistrationFileWithoutACopy, IsNotWrittenOver) {
    vks_test::SystemDirectory dir;
    const std::string bytes = "[ZUL]\nCacheSize=7\n[kept]\nonly=here\n";
    dir.root().writeFile(k_RegistrationFile, bytes);
    // A directory of the copy's name: no copy can be made.
    ASSERT_EQ(mkdir(dir.root().hostPath(k_BadCopy).c_str(), 0755), 0);
    std::vector<std::string> lines;
    vks_test::RegistrarHandle registrar;
    {
        // The first line reaches the document, the rest does not.
        vks_test::ReadFailingPartWay fault("/vks.vkr", 18);
        lines = tracedBy([&] { registrar = construct(); });
    }
    // The registrar answers from what it holds in memory: the line read and
    // the defaults.
    ULONG size = 0;
    EXPECT_EQ(registrar->GetStorageServerCacheSize(&size), S_OK);
    EXPECT_EQ(size, 7u);
    _vksComponent2 record = {};
    EXPECT_EQ(registrar->GetComponent(vks_test::k_ZulDictionaryID, &record), S_OK);
    vksutilsFreeComponent2(&record);
    EXPECT_EQ(dir.registration(), bytes);
    const std::vector<std::string> errors = errorLines(lines);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0],
              "Error: registration file /c/zq-rt/system/vks.vkr was not read to its end and "
              "cannot be kept as /c/zq-rt/system/vks.vkr.bad; it is not written");
    EXPECT_TRUE(dir.root().temporaryFiles().empty());
}

}  // namespace
