// The line reader: the four line-end conventions, their pairs, line numbers,
// lines longer than the caller's buffer and the errors of the block source.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ini/ini.h"
#include "ini_test_util.h"
#include "support/temp_root.h"
#include "zqrt/zqrt_fs.h"

namespace {

// Drains a line reader to its end over bytes held in memory and compares the text and number of
// each line with what is expected. Most cases go through one helper that joins the parts of a long
// line until the reader reports its end, so the same expectation can be checked at several buffer
// capacities and block sizes. The tests that look at single parts, error codes or a stdio stream
// call the reader directly, one call per part.
struct Line {
    std::string text;
    int32_t number;
    bool operator==(const Line& other) const {
        return text == other.text && number == other.number;
    }
};

// Lets gtest print a mismatch as number:text, such as 4:  c, rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const Line& line) {
    return out << line.number << ":" << line.text;
}

// Every line IniLineFileInputFunction delivers, parts of long lines joined,
// with a buffer of capacity characters and a source handing out step bytes
// at a time.
std::vector<Line> lines(const std::string& bytes, int32_t capacity = 100, size_t step = SIZE_MAX) {
    ini_test::MemorySource source;
    source.bytes = bytes;
    source.step = step;
    LineFile* file = LineFileNew(ini_test::memoryRead, &source);
    std::vector<Line> out;
    std::string pending;
    // One byte more than the capacity, for the terminating zero that strlen below relies on.
    std::vector<char> buffer(static_cast<size_t>(capacity) + 1);
    // The bound turns a reader that never reports the end of input into a wrong result rather than
    // a hang.
    for (int guard = 0; guard < 100000; ++guard) {
        int32_t endOfInput = 0;
        int32_t endOfLine = 0;
        int32_t number = -7;
        EXPECT_EQ(IniLineFileInputFunction(file, buffer.data(), capacity, &endOfInput, &endOfLine,
                                           &number),
                  0);
        EXPECT_LE(strlen(buffer.data()), static_cast<size_t>(capacity));
        pending += buffer.data();
        if (endOfInput) {
            // Text still pending here would be a last line whose end was never reported; even
            // without a terminator it must come with endOfLine set, one call before endOfInput.
            EXPECT_TRUE(pending.empty());
            break;
        }
        if (endOfLine) {
            out.push_back({pending, number});
            pending.clear();
        }
    }
    LineFileDispose(file);
    return out;
}

TEST(LineFile, EveryLineEndConventionGivesTheSameLines) {
    const std::vector<Line> expected = {{"a", 1}, {"b", 2}, {"  c", 4}, {"d", 6}};
    for (const char* end : {"\n", "\r", "\r\n", "\n\r"}) {
        std::string text = std::string("a") + end + "b" + end + end + "  c" + end + "   " + end +
                           "d";
        // With a step of 1 the two bytes of a CR LF or LF CR pair arrive in separate reads and
        // must still end one line, not two.
        for (size_t step : {SIZE_MAX, size_t{1}, size_t{2}}) {
            EXPECT_EQ(lines(text, 100, step), expected) << "step " << step;
            // A terminator after the last line adds no further line.
            EXPECT_EQ(lines(text + end, 100, step), expected) << "step " << step;
        }
    }
}

TEST(LineFile, PairsAndRepeatedTerminators) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Line> expected;
    } cases[] = {
        {"same terminator twice ends an empty line", "a\r\rb", {{"a", 1}, {"b", 3}}},
        {"CR LF then LF is an empty line", "a\r\n\nb", {{"a", 1}, {"b", 3}}},
        {"LF CR LF CR", "a\n\r\n\rb", {{"a", 1}, {"b", 3}}},
        {"mixed files", "a\r\nb\nc\rd\n\re", {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}}},
        {"a zero byte ends a line", std::string("a\0b\0\0c", 6), {{"a", 1}, {"b", 2}, {"c", 4}}},
        {"a zero byte pairs with a line feed", std::string("a\n\0b", 4), {{"a", 1}, {"b", 2}}},
        {"a file that starts with line ends", "\n\r\nx", {{"x", 3}}},
        {"nothing", "", {}},
        {"only blank lines", " \n\t\r\n\v\f\n", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines(c.bytes), c.expected) << c.name;
        EXPECT_EQ(lines(c.bytes, 100, 1), c.expected) << c.name << ", byte by byte";
    }
}

TEST(LineFile, LongLinesArriveInPartsOfTheCapacity) {
    ini_test::MemorySource source;
    source.bytes = "abcdefgh\r\nxy";
    LineFile* file = LineFileNew(ini_test::memoryRead, &source);
    // Three characters and the terminating zero, so the eight letters arrive as 3 + 3 + 2 and only
    // the last part sets endOfLine.
    char buffer[4];
    int32_t endOfInput = 0;
    int32_t endOfLine = 0;
    int32_t number = 0;
    const char* parts[] = {"abc", "def", "gh"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(IniLineFileInputFunction(file, buffer, 3, &endOfInput, &endOfLine, &number), 0);
        EXPECT_STREQ(buffer, parts[i]);
        EXPECT_EQ(endOfInput, 0);
        EXPECT_EQ(endOfLine, i == 2 ? 1 : 0);
    }
    EXPECT_EQ(number, 1);
    ASSERT_EQ(IniLineFileInputFunction(file, buffer, 3, &endOfInput, &endOfLine, &number), 0);
    EXPECT_STREQ(buffer, "xy");
    EXPECT_EQ(endOfLine, 1);
    EXPECT_EQ(number, 2);
    ASSERT_EQ(IniLineFileInputFunction(file, buffer, 3, &endOfInput, &endOfLine, &number), 0);
    EXPECT_EQ(endOfInput, 1);
    EXPECT_STREQ(buffer, "");
    LineFileDispose(file);
}

TEST(LineFile, BlankPartsOfALongLineAreKept) {
    // A part that is only white space must neither be dropped nor let the
    // next line run into this one.
    const std::string line = "k=v" + std::string(10, ' ') + "x" + std::string(10, ' ');
    // At capacity 3 the 24 characters split into eight parts, six of them wholly blank, and the
    // last part fills the buffer exactly at the line's end.
    EXPECT_EQ(lines(line + "\nnext\n", 3), (std::vector<Line>{{line, 1}, {"next", 2}}));
    // A wholly blank line longer than the buffer may be delivered or dropped; either way "next"
    // must keep number 2.
    std::vector<Line> got = lines(std::string(10, ' ') + "\nnext", 3);
    if (!got.empty() && got.front().text == std::string(10, ' ')) got.erase(got.begin());
    EXPECT_EQ(got, (std::vector<Line>{{"next", 2}}));
}

TEST(LineFile, LinesAcrossRefillsOfTheBuffer) {
    // Lines longer than the reader's own buffer, with pairs that straddle refills.
    std::string bytes;
    std::vector<Line> expected;
    for (int32_t n = 1; n <= 6; ++n) {
        // Lengths run from a third of the reader's buffer to twice its size, plus one, and each
        // line has its own letter, so bytes lost or mixed up at a refill show.
        const std::string text(static_cast<size_t>(k_LineFileBufferSize) * n / 3 + 1,
                               static_cast<char>('a' + n));
        bytes += text + "\r\n";
        expected.push_back({text, n});
    }
    EXPECT_EQ(lines(bytes, 7000), expected);
    EXPECT_EQ(lines(bytes, 50), expected);
}

TEST(LineFile, ErrorsOfTheSourceEndTheRead) {
    ini_test::MemorySource source;
    source.bytes = "a\nb\n";
    source.failAt = 1;
    LineFile* file = LineFileNew(ini_test::memoryRead, &source);
    char buffer[16];
    int32_t endOfInput = 0;
    int32_t endOfLine = 0;
    int32_t number = 0;
    EXPECT_EQ(IniLineFileInputFunction(file, buffer, 15, &endOfInput, &endOfLine, &number),
              IniErrRead);
    // The source would still fail here, so IniErrInvalid shows that a capacity of 0 is refused
    // ahead of the read error.
    EXPECT_EQ(IniLineFileInputFunction(file, buffer, 0, &endOfInput, &endOfLine, &number),
              IniErrInvalid);
    LineFileDispose(file);
}

TEST(LineFile, ReadsStdioStreams) {
    vks_test::TempRoot root;
    root.writeFile("/c/f.txt", "one\r\ntwo");
    FILE* stream = zqrtFopen("/c/f.txt", "rb");
    ASSERT_NE(stream, nullptr);
    // Without a read function the source is taken as a stdio stream, which the caller still closes
    // after disposing of the reader.
    LineFile* file = LineFileNew(nullptr, stream);
    char buffer[16];
    int32_t endOfInput = 0;
    int32_t endOfLine = 0;
    int32_t number = 0;
    ASSERT_EQ(IniLineFileInputFunction(file, buffer, 15, &endOfInput, &endOfLine, &number), 0);
    EXPECT_STREQ(buffer, "one");
    ASSERT_EQ(IniLineFileInputFunction(file, buffer, 15, &endOfInput, &endOfLine, &number), 0);
    EXPECT_STREQ(buffer, "two");
    EXPECT_EQ(number, 2);
    LineFileDispose(file);
    zqrtFclose(stream);

    // A stream in its error state gives IniErrRead.
    stream = zqrtFopen("/c/f.txt", "wb");
    ASSERT_NE(stream, nullptr);
    // Starts at a value other than 0, so the check below proves that the failing call cleared the
    // count.
    uint32_t got = 99;
    EXPECT_EQ(LineFileReadFromFile(stream, 10, &got, buffer), IniErrRead);
    EXPECT_EQ(got, 0u);
    zqrtFclose(stream);
}

}  // namespace
