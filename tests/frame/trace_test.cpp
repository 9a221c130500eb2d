// The trace word and the trace writer.  CTest runs each case in a process of
// its own, so every case reads the trace-control file afresh.

#include "frame/trace.h"

#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"
#include "support/special_files.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_task.h"

namespace {

// Writes trace-control files under a temporary root, then checks the word that vksGetTraceFlags()
// makes of them and the lines that TraceMessage() prints. The word is read once and then kept, so
// a file has to be in place before the first call that needs it. traced() captures what one
// message prints, and expectedLine() builds the text to compare it with. Two tables feed file
// contents through the parser and through the level filter.
const std::string k_TraceFile = "/c/zq-rt/system/vkstrace.txt";

std::string traced(uint32_t level, const char* message) {
    testing::internal::CaptureStdout();
    TraceMessage(level, "unit.cpp", 42, message);
    return testing::internal::GetCapturedStdout();
}

// Repeats the file name and line that traced() passes. The caller's id is part of the line, so
// this must run on the same task as the trace call.
std::string expectedLine(const char* message) {
    return "unit.cpp(42) : trace 0 " + std::to_string(zqrtCallerId()) + ": " + message + "\n";
}

TEST(TraceWord, MissingFileGivesZeroAndSilence) {
    vks_test::TempRoot root;
    EXPECT_EQ(vksGetTraceFlags(), 0u);
    EXPECT_EQ(traced(TRACE_ERROR, "x"), "");
}

// Trace-control file contents and the word they give.
struct WordCase {
    const char* contents;
    uint32_t word;
};

// GoogleTest finds this by the argument's type and prints the contents in place of raw bytes.
void PrintTo(const WordCase& c, std::ostream* out) { *out << '"' << c.contents << '"'; }

class TraceWordFromFile : public testing::TestWithParam<WordCase> {};

TEST_P(TraceWordFromFile, Reads) {
    vks_test::TempRoot root;
    root.writeFile(k_TraceFile, GetParam().contents);
    EXPECT_EQ(vksGetTraceFlags(), GetParam().word);
    // The second call answers from the kept word and must agree with the first.
    EXPECT_EQ(vksGetTraceFlags(), GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(Contents, TraceWordFromFile,
                         testing::Values(WordCase{"2 1", 0x12}, WordCase{"3 5\n", 0x53},
                                         WordCase{"1", 1}, WordCase{"", 0}, WordCase{"garbage", 0},
                                         WordCase{"2 junk", 2}, WordCase{"\n\t 3\n\n 255", 0xFF3},
                                         WordCase{"1 268435456", 1},
                                         WordCase{"4294967296 0", 0xFFFFFFFF},
                                         WordCase{"-1", 0xFFFFFFFF}, WordCase{"3,5", 3}));

TEST(TraceWord, ReadOncePerLoad) {
    vks_test::TempRoot root;
    root.writeFile(k_TraceFile, "2 1");
    EXPECT_EQ(vksGetTraceFlags(), 0x12u);
    // Read again, this file would give 3.
    root.writeFile(k_TraceFile, "3 0");
    EXPECT_EQ(vksGetTraceFlags(), 0x12u);
}

// Which levels pass which trace word.
struct LevelCase {
    const char* contents;
    uint32_t level;
    bool written;
};

void PrintTo(const LevelCase& c, std::ostream* out) {
    *out << '"' << c.contents << "\" level 0x" << std::hex << c.level;
}

class TraceLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(TraceLevels, Filter) {
    vks_test::TempRoot root;
    root.writeFile(k_TraceFile, GetParam().contents);
    const std::string line = traced(GetParam().level, "message");
    EXPECT_EQ(line, GetParam().written ? expectedLine("message") : "");
}

// With the word 0x53, levels 0x13 and 0x43 pass because 1 and 4 share a bit with 5, while 0x23
// fails as 2 & 5 is 0. With 0x12, level 0x13 fails because its low digit 3 is above 2. Level 0xF0
// passes even a word of 0, so the upper digits do not count when the low one is 0.
INSTANTIATE_TEST_SUITE_P(
    Words, TraceLevels,
    testing::Values(LevelCase{"2 1", TRACE_ERROR, true}, LevelCase{"2 1", TRACE_WARNING, true},
                    LevelCase{"2 1", TRACE_DETAIL, false}, LevelCase{"2 1", 0x13, false},
                    LevelCase{"3 5", 0x13, true}, LevelCase{"3 5", 0x23, false},
                    LevelCase{"3 5", 0x43, true}, LevelCase{"1", TRACE_ERROR, true},
                    LevelCase{"1", TRACE_WARNING, false}, LevelCase{"0 0", 0, true},
                    LevelCase{"0 0", 0xF0, true}, LevelCase{"0 0", TRACE_ERROR, false}));

TEST(TraceMessage, PercentSignsAreText) {
    vks_test::TempRoot root;
    root.writeFile(k_TraceFile, "1");
    // Used as a format, this message would read arguments that nobody passed, and %n would write
    // through one.
    EXPECT_EQ(traced(TRACE_ERROR, "100% %s %d %n"), expectedLine("100% %s %d %n"));
}

TEST(TraceMessage, LongLinesAreCutAndKeepTheirNewline) {
    vks_test::TempRoot root;
    root.writeFile(k_TraceFile, "1");
    const std::string message(5000, 'm');
    const std::string line = traced(TRACE_ERROR, message.c_str());
    // One less than the capacity leaves room for the terminator, and the newline is kept at the
    // expense of the message.
    EXPECT_EQ(line.size(), k_TraceLineCapacity - 1);
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.compare(0, 13, "unit.cpp(42) "), 0);
}

TEST(TraceMessage, NullTextsAreEmpty) {
    vks_test::TempRoot root;
    root.writeFile(k_TraceFile, "1");
    testing::internal::CaptureStdout();
    TraceMessage(TRACE_ERROR, nullptr, 7, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "(7) : trace 0 " + std::to_string(zqrtCallerId()) + ": \n");
}

// A trace-control file that is no regular file reads as one that cannot be
// opened: the word is 0 at once, and the first trace line is never held up.
// The calls run in a child, so that a read that blocks fails the test
// instead of hanging it.
class TraceFileNotRegular : public testing::TestWithParam<vks_test::SpecialFile> {};

TEST_P(TraceFileNotRegular, GivesTheWordZeroWithoutWaiting) {
    vks_test::TempRoot root;
    vks_test::plantSpecialFile(root.hostPath(k_TraceFile), GetParam(), 0);
    vks_test::ChildProcess child([](vks_test::ChildProcess&) {
        TraceMessage(TRACE_ERROR, "unit.cpp", 1, "first line");
        return vksGetTraceFlags() == 0 ? 0 : 1;
    });
    ASSERT_TRUE(child.started());
    EXPECT_TRUE(child.endedWell());
}

INSTANTIATE_TEST_SUITE_P(Kinds, TraceFileNotRegular, testing::ValuesIn(vks_test::k_SpecialFiles),
                         vks_test::specialFileCaseName);

}  // namespace
