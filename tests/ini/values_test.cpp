// Setting and getting values: the set rule, escaping, the typed text forms
// with their exact limits, the string getters and the scratch buffer.

#include <float.h>
#include <gtest/gtest.h>

#include <string>

#include "ini/ini.h"
#include "ini_test_util.h"

namespace {

using ini_test::dump;
using ini_test::newDoc;
using ini_test::readBytes;

TEST(IniSet, UniqueEntriesReplaceEveryEntryOfTheKey) {
    for (int32_t sorted : {0, 1}) {
        auto doc = newDoc(sorted);
        // Reading keeps k and K as two entries although they are the same key; the set then
        // replaces both, so other and k remain, 2 in all.
        ASSERT_EQ(readBytes(doc.get(), "[s]\nk=1\nother=x\nK=2\n"), 0);
        ASSERT_EQ(IniSetStringEx(doc.get(), "s", "k", "3", 0, 0), 1);
        EXPECT_EQ(IniGetNumEntries(doc.get(), "s"), 2);
        const char* value = nullptr;
        ASSERT_EQ(IniGetRawString(doc.get(), "S", "K", &value), 1);
        EXPECT_STREQ(value, "3");
    }
}

TEST(IniSet, WithoutUniqueEntriesKeysRepeat) {
    auto unsorted = newDoc(0);
    auto sorted = newDoc(1);
    for (IniHandle* doc : {unsorted.get(), sorted.get()}) {
        EXPECT_EQ(IniSetUniqueEntries(doc, 0), 1);
        ASSERT_EQ(IniSetInt32(doc, "s", "b", 0), 1);
        ASSERT_EQ(IniSetInt32(doc, "s", "k", 1), 1);
        ASSERT_EQ(IniSetInt32(doc, "s", "a", 0), 1);
        ASSERT_EQ(IniSetInt32(doc, "s", "k", 2), 1);
    }
    EXPECT_EQ(dump(unsorted.get(), false), "[s]\nb=0\nk=1\na=0\nk=2\n");
    // In a sorted section the newer entry goes before the older one.
    EXPECT_EQ(dump(sorted.get(), false), "[s]\na=0\nb=0\nk=2\nk=1\n");
    EXPECT_EQ(IniRemoveEntry(sorted.get(), "s", "k"), 1);
    EXPECT_EQ(IniGetNumEntries(sorted.get(), "s"), 3);
}

TEST(IniSet, SectionsAreMadeOnDemandInSortedPosition) {
    auto doc = newDoc(1);
    for (const char* name : {"m", "b", "Z", "a", "c"})
        ASSERT_EQ(IniSetBool(doc.get(), name, "k", 1), 1);
    EXPECT_EQ(dump(doc.get(), false),
              "[a]\nk=True\n[b]\nk=True\n[c]\nk=True\n[m]\nk=True\n[Z]\nk=True\n");
    auto unsorted = newDoc(0);
    for (const char* name : {"m", "b", "a"}) ASSERT_EQ(IniSetBool(unsorted.get(), name, "k", 0), 1);
    EXPECT_EQ(dump(unsorted.get(), false), "[m]\nk=False\n[b]\nk=False\n[a]\nk=False\n");
    EXPECT_EQ(IniGetSectionLine(doc.get(), "m"), 0);
    EXPECT_EQ(IniGetEntryLine(doc.get(), "m", "k"), 0);
}

TEST(IniSet, EmptyNamesAreRefused) {
    auto doc = newDoc();
    ASSERT_EQ(IniSetInt32(doc.get(), "s", "k", 1), 1);
    // A null name counts as empty, for the section and for the key. The dump at the end shows that
    // a refused set leaves no section or entry behind.
    const struct {
        const char* section;
        const char* key;
    } cases[] = {{"", "k"}, {"s", ""}, {nullptr, "k"}, {"s", nullptr}, {"", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(IniSetString(doc.get(), c.section, c.key, "v"), IniErrEmptyName);
        EXPECT_EQ(IniSetUInt32(doc.get(), c.section, c.key, 1), IniErrEmptyName);
    }
    EXPECT_EQ(dump(doc.get(), false), "[s]\nk=1\n");
}

TEST(IniSet, SurroundingWhiteSpaceOfKeysAndValuesIsLost) {
    auto doc = newDoc();
    ASSERT_EQ(IniSetRawString(doc.get(), "s", "  key\t", "  padded  "), 1);
    ASSERT_EQ(IniSetRawString(doc.get(), "s", "null", nullptr), 1);
    EXPECT_EQ(dump(doc.get(), false), "[s]\nkey=padded q\nnull= q\n");
    // Escaped, tabs and line feeds at the ends survive as visible sequences.
    ASSERT_EQ(IniSetString(doc.get(), "s", "kept", "\t x \n"), 1);
    const char* value = nullptr;
    ASSERT_EQ(IniGetString(doc.get(), "s", "kept", &value), 1);
    EXPECT_STREQ(value, "\t x \n");
}

TEST(IniSet, TheCurrentSectionShortcut) {
    auto doc = newDoc();
    ASSERT_EQ(IniSetInt32(doc.get(), "abc", "a", 1), 1);
    ASSERT_EQ(IniSetInt32(doc.get(), "ABC", "b", 2), 1);  // the same section, by case mode
    EXPECT_EQ(IniGetNumSections(doc.get()), 1);
    // Removing the section must also drop the shortcut to it, or the next set would write to a
    // section that is gone.
    EXPECT_EQ(IniRemoveSection(doc.get(), "abc"), 1);
    // The removed section was the shortcut; the next set makes it anew.
    ASSERT_EQ(IniSetInt32(doc.get(), "abc", "c", 3), 1);
    EXPECT_EQ(dump(doc.get(), false), "[abc]\nc=3\n");

    auto exact = newDoc();
    IniSetCaseSensitive(exact.get(), 1);
    ASSERT_EQ(IniSetInt32(exact.get(), "abc", "a", 1), 1);
    // The shortcut still points to abc and must obey the case mode, otherwise a=2 would replace
    // a=1 there.
    ASSERT_EQ(IniSetInt32(exact.get(), "ABC", "a", 2), 1);
    EXPECT_EQ(dump(exact.get(), false), "[abc]\na=1\n[ABC]\na=2\n");
}

TEST(IniSet, RunningOutOfMemoryLeavesTheDocumentAsItWas) {
    for (int32_t sorted : {0, 1}) {
        auto doc = newDoc(sorted);
        IniSetUniqueEntries(doc.get(), 0);
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ(IniSetInt32(doc.get(), "s", "k", i), 1);  // capacity 4, full
        const std::string before = dump(doc.get());
        for (const char* section : {"s", "new"}) {
            for (long failFrom = 1; failFrom <= 8; ++failFrom) {
                int32_t result = 0;
                {
                    ini_test::HeapLimit limit(failFrom);
                    result = IniSetRawString(doc.get(), section, "key", "value");
                }
                if (result == 1) {
                    EXPECT_EQ(IniRemoveEntry(doc.get(), section, "key"), 1);
                    if (std::string(section) == "new") IniRemoveSection(doc.get(), "new");
                } else {
                    EXPECT_EQ(result, IniErrNoMemory);
                    EXPECT_EQ(doc->currentSection, nullptr);
                }
                EXPECT_EQ(dump(doc.get()), before) << section << " " << failFrom;
            }
        }
    }
}

TEST(IniString, EscapingOfQuotesBackslashesAndControlCharacters) {
    auto doc = newDoc();
    ASSERT_EQ(IniSetString(doc.get(), "s", "k", "a\"b\\c\td\ne\rf"), 1);
    const char* text = nullptr;
    ASSERT_EQ(IniGetRawString(doc.get(), "s", "k", &text), 1);
    // Quote, backslash, tab and line feed have short forms. The carriage return has none and is
    // written as \x0d, with two lower-case hex digits.
    EXPECT_STREQ(text, "a\\\"b\\\\c\\td\\ne\\x0df");
    ASSERT_EQ(IniGetString(doc.get(), "s", "k", &text), 1);
    EXPECT_STREQ(text, "a\"b\\c\td\ne\rf");

    std::string every;
    for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
    char* escaped = IniEscapeString(every.c_str());
    ASSERT_NE(escaped, nullptr);
    std::string expected;
    for (int c = 1; c < 256; ++c) {
        char sequence[8];
        if (c == '"' || c == '\\') {
            snprintf(sequence, sizeof sequence, "\\%c", c);
        } else if (c == '\t') {
            snprintf(sequence, sizeof sequence, "\\t");
        } else if (c == '\n') {
            snprintf(sequence, sizeof sequence, "\\n");
        } else if (c < 0x20 || c == 0x7F) {
            // Other control characters and 0x7F get the hex form; bytes from 0x80 up pass through
            // unchanged. The array of 8 holds the longest sequence, 4 characters and the
            // terminator.
            snprintf(sequence, sizeof sequence, "\\x%02x", c);
        } else {
            snprintf(sequence, sizeof sequence, "%c", c);
        }
        expected += sequence;
    }
    EXPECT_EQ(std::string(escaped), expected);
    char back[1024];
    EXPECT_EQ(IniUnescapeString(escaped, back, sizeof back), 255u);
    EXPECT_EQ(std::string(back), every);
    free(escaped);
}

TEST(IniString, Unescaping) {
    const struct {
        const char* escaped;
        const char* text;
    } cases[] = {
        {"a\\nb", "a\nb"}, {"\\t", "\t"},          {"\\x41\\x7a", "Az"}, {"\\xAf", "\xaf"},
        {"\\\\n", "\\n"},  {"\\\"q\\\"", "\"q\""}, {"\\q", "q"},         {"end\\", "end"},
        {"\\x4", "x4"},    {"\\x4G", "x4G"},       {"\\X41", "X41"},     {"n t x", "n t x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char out[64];
        IniUnescapeString(c.escaped, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.escaped;
        // In place too.
        char inPlace[64];
        snprintf(inPlace, sizeof inPlace, "%s", c.escaped);
        IniUnescapeString(inPlace, inPlace, sizeof inPlace);
        EXPECT_STREQ(inPlace, c.text) << c.escaped;
    }
    char small[4];
    EXPECT_EQ(IniUnescapeString("\\x41bcdef", small, sizeof small), 3u);
    EXPECT_STREQ(small, "Abc");
}

TEST(IniString, BufferCopiesAndTheScratchBuffer) {
    auto doc = newDoc();
    ASSERT_EQ(IniSetString(doc.get(), "s", "k", "a\tbcdef"), 1);
    char buffer[4] = "xyz";
    EXPECT_EQ(IniGetStringBuffer(doc.get(), "s", "k", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "a\tb");
    EXPECT_EQ(IniGetRawStringBuffer(doc.get(), "s", "k", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "a\\t");
    EXPECT_EQ(IniGetStringBuffer(doc.get(), "s", "missing", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    char one[1] = {'x'};
    EXPECT_EQ(IniGetStringBuffer(doc.get(), "s", "k", one, 1), 1);
    EXPECT_EQ(one[0], '\0');

    char* copy = nullptr;
    ASSERT_EQ(IniGetStringCopy(doc.get(), "s", "k", &copy), 1);
    EXPECT_STREQ(copy, "a\tbcdef");
    free(copy);
    ASSERT_EQ(IniGetRawStringCopy(doc.get(), "s", "k", &copy), 1);
    EXPECT_STREQ(copy, "a\\tbcdef");
    free(copy);
    copy = reinterpret_cast<char*>(1);
    EXPECT_EQ(IniGetStringCopy(doc.get(), "t", "k", &copy), 0);
    EXPECT_EQ(copy, nullptr);
    {
        ini_test::HeapLimit limit(1);
        copy = reinterpret_cast<char*>(1);
        EXPECT_EQ(IniGetStringCopy(doc.get(), "s", "k", &copy), IniErrNoMemory);
        EXPECT_EQ(copy, nullptr);
    }
    const char* text = reinterpret_cast<const char*>(1);
    EXPECT_EQ(IniGetRawString(doc.get(), "s", "missing", &text), 0);
    EXPECT_EQ(text, nullptr);

    // The scratch buffer is at least 256 bytes, grows to what a value needs
    // and shrinks when it is more than 1024 bytes too large.
    const struct {
        size_t length;
        uint32_t size;
    } steps[] = {{10, 256}, {5000, 5001}, {4000, 5001}, {3976, 5001}, {3975, 3976},
                 {10, 256}, {900, 901},   {10, 901},    {0, 901}};
    for (const auto& step : steps) {
        ASSERT_EQ(IniSetRawString(doc.get(), "s", "v", std::string(step.length, 'x').c_str()), 1);
        ASSERT_EQ(IniGetRawString(doc.get(), "s", "v", &text), 1);
        EXPECT_EQ(strlen(text), step.length);
        EXPECT_EQ(doc->scratch.size, step.size) << step.length;
    }
}

TEST(IniInt32, TextForms) {
    // The refusals probe the edges: 2147483648 is one above the largest int32, and 4294967296 is
    // 2^32, which would pass as 0 if the sum wrapped in 32 bits. 007 is decimal, and white space
    // is not allowed after a sign or between digits.
    const struct {
        const char* text;
        int32_t result;
        int32_t value;
    } cases[] = {
        {"0", 1, 0},
        {"-2147483648", 1, INT32_MIN},
        {"2147483647", 1, INT32_MAX},
        {"+17", 1, 17},
        {"-0", 1, 0},
        {"007", 1, 7},
        {"2147483648", IniErrNotInt32, 0},
        {"-2147483649", IniErrNotInt32, 0},
        {"4294967296", IniErrNotInt32, 0},
        {"99999999999", IniErrNotInt32, 0},
        {"- 5", IniErrNotInt32, 0},
        {"+-5", IniErrNotInt32, 0},
        {"5-", IniErrNotInt32, 0},
        {"1 2", IniErrNotInt32, 0},
        {"+", IniErrNotInt32, 0},
        {"0x10", IniErrNotInt32, 0},
        {"12abc", IniErrNotInt32, 0},
        {"1.5", IniErrNotInt32, 0},
    };
    for (const auto& c : cases) {
        auto doc = newDoc();
        ASSERT_EQ(IniSetStringEx(doc.get(), "s", "k", c.text, 0, 0), 1);
        int32_t value = 12345;
        EXPECT_EQ(IniGetInt32(doc.get(), "s", "k", &value), c.result) << c.text;
        EXPECT_EQ(value, c.result == 1 ? c.value : 12345) << c.text;
    }
    // Surrounding white space counts when the text is read from a file.
    int32_t value = 0;
    auto doc = newDoc();
    ASSERT_EQ(readBytes(doc.get(), "[s]\nk=\" -12 \"\n"), 0);
    EXPECT_EQ(IniGetInt32(doc.get(), "s", "k", &value), 1);
    EXPECT_EQ(value, -12);
    ASSERT_EQ(IniSetInt32(doc.get(), "s", "w", INT32_MIN), 1);
    const char* text = nullptr;
    ASSERT_EQ(IniGetRawString(doc.get(), "s", "w", &text), 1);
    EXPECT_STREQ(text, "-2147483648");
}

TEST(IniUInt32, TextForms) {
    const struct {
        const char* text;
        int32_t result;
        uint32_t value;
    } cases[] = {
        {"4294967295", 1, UINT32_MAX},
        {"+4294967295", 1, UINT32_MAX},
        {"0", 1, 0},
        {"4294967296", IniErrNotUInt32, 0},
        {"4294967300", IniErrNotUInt32, 0},
        {"-0", IniErrNotUInt32, 0},
        {"-1", IniErrNotUInt32, 0},
        {"1e3", IniErrNotUInt32, 0},
        {"True", IniErrNotUInt32, 0},
    };
    for (const auto& c : cases) {
        auto doc = newDoc();
        ASSERT_EQ(IniSetStringEx(doc.get(), "s", "k", c.text, 0, 0), 1);
        uint32_t value = 12345;
        EXPECT_EQ(IniGetUInt32(doc.get(), "s", "k", &value), c.result) << c.text;
        EXPECT_EQ(value, c.result == 1 ? c.value : 12345u) << c.text;
    }
    auto doc = newDoc();
    ASSERT_EQ(IniSetUInt32(doc.get(), "s", "k", UINT32_MAX), 1);
    uint32_t value = 0;
    EXPECT_EQ(IniGetUInt32(doc.get(), "s", "k", &value), 1);
    EXPECT_EQ(value, UINT32_MAX);
}

TEST(IniBool, TextForms) {
    const struct {
        const char* text;
        int32_t result;
        int32_t value;
    } cases[] = {
        {"True", 1, 1},
        {"FALSE", 1, 0},
        {"tRuE", 1, 1},
        {"false", 1, 0},
        {"1", IniErrNotBool, 0},
        {"yes", IniErrNotBool, 0},
        {"Truex", IniErrNotBool, 0},
        {"T rue", IniErrNotBool, 0},
    };
    for (const auto& c : cases) {
        auto doc = newDoc();
        ASSERT_EQ(IniSetStringEx(doc.get(), "s", "k", c.text, 0, 0), 1);
        int32_t value = 7;
        EXPECT_EQ(IniGetBool(doc.get(), "s", "k", &value), c.result) << c.text;
        EXPECT_EQ(value, c.result == 1 ? c.value : 7) << c.text;
    }
    auto doc = newDoc();
    ASSERT_EQ(readBytes(doc.get(), "[s]\nk=\"  true  \"\n"), 0);
    int32_t value = 0;
    EXPECT_EQ(IniGetBool(doc.get(), "s", "k", &value), 1);
    EXPECT_EQ(value, 1);
}

TEST(IniReal, TextForms) {
    const struct {
        const char* text;
        int32_t result;
        double value;
    } cases[] = {
        {"Inf", 1, DBL_MAX},         {"+inf", 1, DBL_MAX},
        {"-INF", 1, -DBL_MAX},       {"1.5", 1, 1.5},
        {"-2.5e-3", 1, -2.5e-3},     {"1.50000000000000e+00", 1, 1.5},
        {"1.5x", IniErrNotReal, 0},  {"abc", IniErrNotReal, 0},
        {"1e999", IniErrNotReal, 0}, {"1.79769313486232e+308", IniErrNotReal, 0},
    };
    for (const auto& c : cases) {
        auto doc = newDoc();
        ASSERT_EQ(IniSetStringEx(doc.get(), "s", "k", c.text, 0, 0), 1);
        double value = 42.0;
        EXPECT_EQ(IniGetReal(doc.get(), "s", "k", &value), c.result) << c.text;
        EXPECT_EQ(value, c.result == 1 ? c.value : 42.0) << c.text;
    }
    auto doc = newDoc();
    const char* text = nullptr;
    ASSERT_EQ(IniSetReal(doc.get(), "s", "k", 1.5), 1);
    ASSERT_EQ(IniGetRawString(doc.get(), "s", "k", &text), 1);
    EXPECT_STREQ(text, "1.50000000000000e+00");
    // The largest finite double rounds up beyond itself in this form.
    ASSERT_EQ(IniSetReal(doc.get(), "s", "max", DBL_MAX), 1);
    double value = 0;
    EXPECT_EQ(IniGetReal(doc.get(), "s", "max", &value), IniErrNotReal);
}

TEST(IniTyped, MissingAndEmptyValuesAreNotErrors) {
    auto doc = newDoc();
    // Without this setting empty= would be malformed and dropped, and that key would be tested
    // only as a missing one.
    IniSetAllowEmptyValues(doc.get(), 1);
    ASSERT_EQ(readBytes(doc.get(), "[s]\nempty=\nquotedBlank=\"   \"\n"), 0);
    int32_t i = 5;
    uint32_t u = 5;
    double d = 5;
    int32_t b = 5;
    // Quoted blanks count as empty. The four typed getters return 0 here and leave the outputs at
    // 5, so a missing or empty value can be told from malformed text, which gives an error code.
    for (const char* key : {"empty", "quotedBlank", "missing"}) {
        EXPECT_EQ(IniGetInt32(doc.get(), "s", key, &i), 0) << key;
        EXPECT_EQ(IniGetUInt32(doc.get(), "s", key, &u), 0) << key;
        EXPECT_EQ(IniGetReal(doc.get(), "s", key, &d), 0) << key;
        EXPECT_EQ(IniGetBool(doc.get(), "s", key, &b), 0) << key;
    }
    EXPECT_EQ(IniGetInt32(doc.get(), "nosection", "k", &i), 0);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(u, 5u);
    EXPECT_EQ(d, 5.0);
    EXPECT_EQ(b, 5);
}

}  // namespace
