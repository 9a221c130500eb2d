// Writing documents: the bytes of the format, splitting long values into
// numbered pieces at every width and line-break character, and round trips
// through the reader.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "ini/ini.h"
#include "ini_test_util.h"
#include "support/temp_root.h"
#include "zqrt/zqrt_fs.h"

namespace {

using ini_test::dump;
using ini_test::newDoc;
using ini_test::readBytes;
using ini_test::written;

// The lines of what IniWrite hands out, without their CR LF.
std::vector<std::string> lines(const IniHandle* handle, int32_t* result = nullptr) {
    // The text must end in CR LF: the loop leaves start behind the last pair it found, so a
    // leftover tail makes start differ from the text's size. An empty text gives no lines and
    // passes.
    const std::string text = written(handle, result);
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        out.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size());
    return out;
}

// Pins the format byte by byte. A raw string loses its outer spaces when it is set, and the quotes
// inside it are written as they are, so a "b" comes out as "a "b"". An equals sign in an unquoted
// value needs no treatment either.
TEST(IniWrite, TheBytesOfTheFormat) {
    auto doc = newDoc();
    EXPECT_EQ(written(doc.get()), "");
    ASSERT_EQ(IniSetRawString(doc.get(), "First", "quoted", "  a \"b\" "), 1);
    ASSERT_EQ(IniSetStringEx(doc.get(), "First", "plain", "x = y", 0, 0), 1);
    ASSERT_EQ(IniSetInt32(doc.get(), "Second", "n", -5), 1);
    // Removing the only entry leaves its section behind, and an empty section still gets its
    // header and its blank line.
    ASSERT_EQ(IniRemoveEntry(doc.get(), "Second", "n"), 1);
    int32_t result = -1;
    EXPECT_EQ(written(doc.get(), &result),
              "[First]\r\nquoted = \"a \"b\"\"\r\nplain = x = y\r\n\r\n[Second]\r\n\r\n");
    EXPECT_EQ(result, 0);
}

TEST(IniWrite, SplitsAtTheLineWidth) {
    struct Case {
        const char* name;
        int32_t width;
        std::string key;
        std::string value;
        bool quoted;
        int32_t result;
        std::vector<size_t> pieces;  // empty: written on one line
    } cases[] = {
        {"exactly the width", 80, "key", std::string(74, 'v'), false, 0, {}},
        {"one more splits", 80, "key", std::string(75, 'v'), false, 0, {65, 10}},
        {"quoted, exactly the width", 80, "key", std::string(72, 'v'), true, 0, {}},
        {"no room for a piece",
         80,
         std::string(70, 'k'),
         std::string(10, 'v'),
         true,
         IniErrLineTooNarrow,
         {}},
        {"one character per piece", 16, "k", "abcdefghijkl", true, 0, std::vector<size_t>(12, 1)},
        {"pieces of 25", 40, "k", std::string(60, 'v'), true, 0, {25, 25, 10}},
        {"no limit", -1, "k", std::string(100000, 'v'), true, 0, {}},
        {"width zero", 0, "k", "v", false, IniErrLineTooNarrow, {}},
    };
    for (const Case& c : cases) {
        auto doc = newDoc();
        IniSetOutputOptions(doc.get(), c.width, 0, 0, 1);
        ASSERT_EQ(IniSetStringEx(doc.get(), "s", c.key.c_str(), c.value.c_str(), c.quoted, 0), 1);
        int32_t result = 1;
        const std::vector<std::string> out = lines(doc.get(), &result);
        EXPECT_EQ(result, c.result) << c.name;
        if (c.result < 0) {
            EXPECT_EQ(out, std::vector<std::string>{"[s]"}) << c.name;  // nothing of the entry
            continue;
        }
        const std::string q = c.quoted ? "\"" : "";
        ASSERT_EQ(out.size(), 2 + (c.pieces.empty() ? 1 : c.pieces.size())) << c.name;
        if (c.pieces.empty()) {
            EXPECT_EQ(out[1], c.key + " = " + q + c.value + q) << c.name;
        } else {
            size_t at = 0;
            for (size_t i = 0; i < c.pieces.size(); ++i) {
                char number[24];
                snprintf(number, sizeof number, "%04zu", i + 1);
                EXPECT_EQ(out[1 + i], c.key + " Line" + number + " = " + q +
                                          c.value.substr(at, c.pieces[i]) + q)
                    << c.name;
                if (c.width >= 0) {
                    EXPECT_LE(out[1 + i].size(), static_cast<size_t>(c.width)) << c.name;
                }
                at += c.pieces[i];
            }
        }
        EXPECT_EQ(out.back(), "") << c.name;
        // And the reader makes one entry of the pieces again.
        auto back = newDoc();
        ASSERT_EQ(readBytes(back.get(), written(doc.get())), 0);
        EXPECT_EQ(dump(back.get(), false), dump(doc.get(), false)) << c.name;
    }
}

TEST(IniWrite, PiecesEndBehindTheLastBreakCharacter) {
    auto doc = newDoc();
    // Width 30 and key "k": pieces of at most 17 characters, unquoted.
    IniSetOutputOptions(doc.get(), 30, '0', 0, 1);
    ASSERT_EQ(IniSetStringEx(doc.get(), "s", "k", "1234567890abcdefghijklmnopqrstuvwxyz", 0, 0), 1);
    EXPECT_EQ(lines(doc.get()), (std::vector<std::string>{"[s]", "k Line0001 = 1234567890",
                                                          "k Line0002 = abcdefghijklmnopq",
                                                          "k Line0003 = rstuvwxyz", ""}));
    IniSetOutputOptions(doc.get(), 30, ',', 0, 1);
    EXPECT_EQ(lines(doc.get())[1], "k Line0001 = 1234567890abcdefg");  // no ',': cut at 17
}

TEST(IniWrite, SplitValuesReadBackWhole) {
    // Quoted values come back exactly at every width and break character;
    // unquoted ones too when no piece can begin or end with white space or
    // look quoted.
    std::mt19937 random(7);
    const std::string alphabet = "ab c0,\"=;[]#x";
    for (int round = 0; round < 300; ++round) {
        const bool quoted = round % 2 == 0;
        std::string value(random() % 400 + (quoted ? 0 : 1), 'x');
        for (char& c : value) {
            c = quoted ? alphabet[random() % alphabet.size()] : "ab0,=;x"[random() % 7];
        }
        const int32_t width = static_cast<int32_t>(20 + random() % 120);
        const char breaks[] = {'\0', '0', ' ', ','};
        const char breakCharacter = breaks[random() % 4];
        auto doc = newDoc(round % 3 == 0);
        IniSetOutputOptions(doc.get(), width, breakCharacter, 0, 1);
        ASSERT_EQ(IniSetStringEx(doc.get(), "s", "key", value.c_str(), quoted, 0), 1);
        ASSERT_EQ(IniSetStringEx(doc.get(), "s", "after", "1", 0, 0), 1);
        auto back = newDoc(round % 3 == 0);
        ASSERT_EQ(readBytes(back.get(), written(doc.get())), 0);
        EXPECT_EQ(dump(back.get(), false), dump(doc.get(), false))
            << "width " << width << " break " << static_cast<int>(breakCharacter) << " value "
            << value;
    }
}

// Unquoted, width 20 leaves 7 characters: "aaa bbb" is cut behind its space, and the reader trims
// "aaa " to "aaa", so the pieces join without spaces. Even the final "ddd eee", which would fit,
// is cut this way. Quoted pieces have 5 characters and keep the space inside the quotes.
TEST(IniWrite, UnquotedPiecesLoseTheirOuterSpaces) {
    auto doc = newDoc();
    IniSetOutputOptions(doc.get(), 20, ' ', 0, 1);
    ASSERT_EQ(IniSetStringEx(doc.get(), "s", "k", "aaa bbb ccc ddd eee", 0, 0), 1);
    ASSERT_EQ(IniSetStringEx(doc.get(), "s", "q", "aaa bbb ccc ddd eee", 1, 0), 1);
    auto back = newDoc();
    ASSERT_EQ(readBytes(back.get(), written(doc.get())), 0);
    EXPECT_EQ(dump(back.get(), false), "[s]\nk=aaabbbcccdddeee\nq=aaa bbb ccc ddd eee q\n");
}

TEST(IniWrite, EscapedTextOfEveryByteSurvivesTheFile) {
    std::string every;
    // Starts at 1 because a zero byte would end the C string.
    for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
    for (int32_t width : {-1, 80, 23}) {
        // With a backslash as break character a piece can end right behind one, so the pieces have
        // to be joined before escapes are decoded.
        for (char breakCharacter : {'\0', '0', '\\'}) {
            auto doc = newDoc(1);
            IniSetOutputOptions(doc.get(), width, breakCharacter, 0, 1);
            ASSERT_EQ(IniSetString(doc.get(), "s", "every", every.c_str()), 1);
            // White space at both ends, which a raw string would lose, has to survive here.
            ASSERT_EQ(IniSetString(doc.get(), "s", "ends", "\t\n value \n\t"), 1);
            auto back = newDoc(1);
            ASSERT_EQ(readBytes(back.get(), written(doc.get())), 0);
            const char* text = nullptr;
            ASSERT_EQ(IniGetString(back.get(), "s", "every", &text), 1);
            EXPECT_EQ(std::string(text), every) << width << " " << breakCharacter;
            ASSERT_EQ(IniGetString(back.get(), "s", "ends", &text), 1);
            EXPECT_EQ(std::string(text), "\t\n value \n\t");
        }
    }
}

// Width 16 leaves one character per quoted piece, so every character gets its own line. A fifth
// digit is simply added and not counted against the width: the line for piece 10001 is 17
// characters long.
TEST(IniWrite, PieceNumbersBeyond9999) {
    auto doc = newDoc();
    IniSetOutputOptions(doc.get(), 16, 0, 0, 1);
    const std::string value(10001, 'v');
    ASSERT_EQ(IniSetRawString(doc.get(), "s", "k", value.c_str()), 1);
    const std::vector<std::string> out = lines(doc.get());
    // The header, 10001 pieces and the blank line; with the header at index 0, a piece's number is
    // also its index.
    ASSERT_EQ(out.size(), 10003u);
    EXPECT_EQ(out[9999], "k Line9999 = \"v\"");
    EXPECT_EQ(out[10001], "k Line10001 = \"v\"");
    auto back = newDoc();
    ASSERT_EQ(readBytes(back.get(), written(doc.get())), 0);
    EXPECT_EQ(dump(back.get(), false), dump(doc.get(), false));
}

TEST(IniWrite, TheFirstFailureOfTheOutputEndsTheWrite) {
    struct Sink {
        int calls = 0;
    } sink;
    // Captures nothing, so it converts to the plain function pointer IniWrite takes; the counter
    // travels through the void pointer instead.
    auto failThird = [](void* s, const char*) -> int32_t {
        return ++static_cast<Sink*>(s)->calls == 3 ? -77 : 0;
    };
    auto doc = newDoc();
    for (const char* key : {"a", "b", "c", "d"}) ASSERT_EQ(IniSetInt32(doc.get(), "s", key, 1), 1);
    // The callback's own code comes back unchanged, and the count staying at 3 shows that nothing
    // was handed out after the failure.
    EXPECT_EQ(IniWrite(doc.get(), failThird, &sink), -77);
    EXPECT_EQ(sink.calls, 3);

    // Also in the middle of a split value.
    sink.calls = 0;
    auto split = newDoc();
    // Width 14 less the 13 characters of "k Line0001 = " leaves one, so the value becomes eleven
    // pieces.
    IniSetOutputOptions(split.get(), 14, 0, 0, 1);
    ASSERT_EQ(IniSetStringEx(split.get(), "s", "k", "abcdefghijk", 0, 0), 1);
    EXPECT_EQ(IniWrite(split.get(), failThird, &sink), -77);
    EXPECT_EQ(sink.calls, 3);
}

// Reports zero items written, which is how fwrite signals failure.
size_t failingFwrite(const void*, size_t, size_t, FILE*) { return 0; }

TEST(IniFileOutputFunc, TurnsLineFeedsIntoCarriageReturnLineFeed) {
    vks_test::TempRoot root;
    FILE* file = zqrtFopen("/c/out.txt", "wb");
    ASSERT_NE(file, nullptr);
    // The function also ends each text with a CR LF of its own: this call writes "a", "b" and an
    // empty line, and the empty text below writes one more.
    EXPECT_EQ(IniFileOutputFunc(file, "a\nb\n"), 0);
    EXPECT_EQ(IniFileOutputFunc(file, ""), 0);
    zqrtSetSyscall("fwrite", reinterpret_cast<zqrtSyscallPtr>(failingFwrite));
    EXPECT_EQ(IniFileOutputFunc(file, "lost"), IniErrWrite);
    // Puts the real fwrite back, so later writes in this process do not fail too.
    zqrtResetSyscalls();
    ASSERT_EQ(zqrtFclose(file), 0);
    EXPECT_EQ(root.readFile("/c/out.txt"), "a\r\nb\r\n\r\n\r\n");
}

TEST(IniWriteFile, WritesToStandardOutput) {
    vks_test::TempRoot root;
    auto doc = newDoc();
    ASSERT_EQ(IniSetRawString(doc.get(), "s", "k", "v"), 1);
    IniSetOutputOptions(doc.get(), 80, 0, 1, 1);
    // Output buffered so far must go out before the switch, or it would land in the captured file.
    fflush(stdout);
    const int saved = dup(1);
    const std::string capture = root.hostPath("/stdout.txt");
    const int fd = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    dup2(fd, 1);
    close(fd);
    // A null path means standard output. The result is only stored here, because a failure
    // reported now would be printed into the capture.
    const int32_t result = IniWriteFile(doc.get(), nullptr);
    // Pushes the document out of the buffer while descriptor 1 still leads to the capture file.
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(root.readFile("/stdout.txt"), "[s]\r\nk = \"v\"\r\n\r\n");
    EXPECT_EQ(IniFileChanged(doc.get()), IniErrEmptyPath);  // no file remembered
}

}  // namespace
