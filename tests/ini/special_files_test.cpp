// Files to be read that are not regular files, and files read in part.
// The readers refuse a FIFO, a device (also behind a symlink) and a
// directory at once, as a file that cannot be opened, with one warning that
// names it; "read in part" is told from IniReadFile's answer alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ini/ini.h"
#include "foundation/osdep/whole_file.h"
#include "ini_test_util.h"
#include "support/read_fault.h"
#include "support/special_files.h"
#include "support/temp_root.h"
#include "support/watchdog.h"

namespace {

using ini_test::newDoc;
using vks_test::SpecialFile;

constexpr char k_File[] = "/c/zq-rt/system/x.ini";

class SpecialFileRead : public testing::TestWithParam<SpecialFile> {
protected:
    SpecialFileRead() {
        m_root.writeFile("/c/zq-rt/system/vkstrace.txt", "3");
        vks_test::plantSpecialFile(m_root.hostPath(k_File), GetParam(), 1000000000);
    }

    vks_test::Watchdog m_watchdog;
    vks_test::TempRoot m_root;
};

TEST_P(SpecialFileRead, IsRefusedAtOnceWithAWarningNamingIt) {
    auto doc = newDoc(1);
    testing::internal::CaptureStdout();
    const int32_t result = IniReadFile(doc.get(), k_File);
    const std::string traced = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, IniErrOpenRead);
    EXPECT_EQ(IniWasReadInPart(result), 0);
    EXPECT_EQ(IniGetNumSections(doc.get()), 0);
    EXPECT_EQ(std::count(traced.begin(), traced.end(), '\n'), 1) << traced;
    EXPECT_NE(traced.find("Warning: /c/zq-rt/system/x.ini is not a regular file"),
              std::string::npos)
        << traced;
}

TEST_P(SpecialFileRead, IsNotRegularToTheManagersReader) {
    std::string bytes = "left over";
    testing::internal::CaptureStdout();
    EXPECT_EQ(readWholeFileBytes(k_File, bytes), FileRead::NotRegular);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(bytes, "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFileRead, testing::ValuesIn(vks_test::k_SpecialFiles),
                         vks_test::specialFileCaseName);

// What the file is, and whether the answer of reading it says "read in part".
struct ReadInPartCase {
    const char* name;
    void (*lay)(vks_test::TempRoot&);
    bool readError;  // the read fails after the first 12 bytes
    int32_t result;
    int32_t readInPart;
    int32_t sections;  // what reached the document
};

void PrintTo(const ReadInPartCase& c, std::ostream* out) { *out << c.name; }

const char k_TwoSections[] = "[first]\nk=v\n[second]\nk=v\n";

class ReadInPart : public testing::TestWithParam<ReadInPartCase> {};

TEST_P(ReadInPart, IsToldFromTheAnswerOfTheRead) {
    vks_test::Watchdog watchdog;
    vks_test::TempRoot root;
    GetParam().lay(root);
    auto doc = newDoc(1);
    int32_t result;
    {
        vks_test::ReadFailingPartWay fault(GetParam().readError ? "/x.ini" : "/none", 12);
        testing::internal::CaptureStdout();
        result = IniReadFile(doc.get(), k_File);
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(IniWasReadInPart(result), GetParam().readInPart);
    EXPECT_EQ(IniGetNumSections(doc.get()), GetParam().sections);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadInPart,
    testing::Values(
        ReadInPartCase{"Whole", [](vks_test::TempRoot& r) { r.writeFile(k_File, k_TwoSections); },
                       false, 0, 0, 2},
        ReadInPartCase{"Missing", [](vks_test::TempRoot&) {}, false, IniErrOpenRead, 0, 0},
        ReadInPartCase{"Fifo",
                       [](vks_test::TempRoot& r) {
                           vks_test::plantSpecialFile(r.hostPath(k_File), SpecialFile::Fifo, 0);
                       },
                       false, IniErrOpenRead, 0, 0},
        // Only the lines that ended before the failing read are taken.
        ReadInPartCase{"ReadErrorPartWay",
                       [](vks_test::TempRoot& r) { r.writeFile(k_File, k_TwoSections); }, true,
                       IniErrRead, 1, 1},
        ReadInPartCase{
            "Utf16",
            [](vks_test::TempRoot& r) { r.writeFile(k_File, std::string("\xFF\xFE[\0x\0]\0", 8)); },
            false, IniErrUnsupportedEncoding, 1, 0}),
    [](const testing::TestParamInfo<ReadInPartCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
