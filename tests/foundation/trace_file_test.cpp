// The one reading of the trace-control file's contents, which the module
// and the command-line tool share.

#include "foundation/trace_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_root.h"

namespace {

struct WordCase {
    const char* contents;
    uint32_t word;
};

void PrintTo(const WordCase& c, std::ostream* out) { *out << '"' << c.contents << '"'; }

class TraceWordOfText : public testing::TestWithParam<WordCase> {};

TEST_P(TraceWordOfText, ReadsAsThe32BitCLibrary) {
    EXPECT_EQ(traceWordOfText(GetParam().contents), GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, TraceWordOfText,
    testing::Values(WordCase{"2 1", 0x12}, WordCase{"3 5\n", 0x53}, WordCase{"1", 1},
                    WordCase{"", 0}, WordCase{"garbage", 0}, WordCase{"2 junk", 2},
                    WordCase{"\n\t 3\n\n 255", 0xFF3}, WordCase{"1 268435456", 1},
                    WordCase{"4294967296 0", 0xFFFFFFFF}, WordCase{"4294967295 0", 0xFFFFFFFF},
                    WordCase{"0 4294967296", 0xFFFFFFF0}, WordCase{"-1", 0xFFFFFFFF},
                    WordCase{"-2 1", 0xFFFFFFFE}, WordCase{"+3 +1", 0x13}, WordCase{"0x3 1", 0},
                    WordCase{"3,5", 3}, WordCase{"99999999999999999999 1", 0xFFFFFFFF}));

TEST(ReadTraceFile, ReadsTheFileUnderTheRootOrGivesZero) {
    vks_test::TempRoot root;
    const std::string file = std::string(vks_test::systemDirectory()) + k_TraceFileName;
    EXPECT_EQ(readTraceFile(file.c_str()), 0u);
    root.writeFile(file, "4294967296 0\n");
    EXPECT_EQ(readTraceFile(file.c_str()), 0xFFFFFFFFu);
}

}  // namespace
