// Every entry keeps its value's length from the moment the value is made (a
// read, a read in place, a set, a join of numbered pieces), and the string
// getters copy by that length: each getter hands out exactly the stored
// value, and the buffer getter cuts it where its size says.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "ini/ini.h"
#include "ini/document/ini_document.h"
#include "ini_test_util.h"
#include "support/temp_root.h"

namespace {

using ini_test::newDoc;
using ini_test::readBytes;

// Checks every entry of the document: its kept length is its value's, and
// each getter gives that value back.
void expectLengthsKept(IniHandle* handle) {
    for (uint32_t s = 0; s < iniSectionCount(handle); ++s) {
        const IniSection* section = iniSectionAt(handle, s);
        for (uint32_t e = 0; e < iniEntryCount(section); ++e) {
            const IniEntry* entry = iniEntryAt(section, e);
            const std::string stored = entry->value;
            SCOPED_TRACE(std::string(section->name) + "/" + entry->key);
            EXPECT_EQ(entry->valueLength, stored.size());
            // Keys are unique in the documents below, so each getter finds this entry.
            const char* raw = nullptr;
            ASSERT_EQ(IniGetRawString(handle, section->name, entry->key, &raw), 1);
            EXPECT_EQ(std::string(raw), stored);
            char* copy = nullptr;
            ASSERT_EQ(IniGetRawStringCopy(handle, section->name, entry->key, &copy), 1);
            EXPECT_EQ(std::string(copy), stored);
            free(copy);
            char buffer[8];
            ASSERT_EQ(
                IniGetRawStringBuffer(handle, section->name, entry->key, buffer, sizeof buffer), 1);
            EXPECT_EQ(std::string(buffer), stored.substr(0, sizeof buffer - 1));
        }
    }
}

struct LengthCase {
    const char* name;
    const char* text;
    int32_t sorted;
};

class KeptLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(KeptLength, EveryReadEntryKeepsItsValueLength) {
    const LengthCase& c = GetParam();
    for (bool throughFile : {false, true}) {
        SCOPED_TRACE(throughFile ? "file" : "line source");
        auto doc = newDoc(c.sorted);
        IniSetAllowEmptyValues(doc.get(), 1);
        if (throughFile) {
            vks_test::TempRoot root;
            const std::string path = std::string(vks_test::systemDirectory()) + "x.ini";
            root.writeFile(path, c.text);
            ASSERT_EQ(IniReadFile(doc.get(), path.c_str()), 0);
        } else {
            ASSERT_EQ(readBytes(doc.get(), c.text, 3), 0);
        }
        expectLengthsKept(doc.get());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, KeptLength,
    ::testing::Values(
        LengthCase{"Plain", "[s]\nk = value\nlong = 0123456789abcdefghij\n", 0},
        LengthCase{"Quoted", "[s]\nq = \"  padded  \"\none = \"\nempty = \"\"\n", 0},
        LengthCase{"Empty", "[s]\nk =   \nj=\n", 1},
        LengthCase{"WhiteSpaceInside", "[s]\nk =  a \t b  \r\n", 0},
        LengthCase{"JoinedPieces",
                   "[s]\nk Line0001 = \"ab\"\nk Line0002 = \"cdef\"\nk Line0003 = g\nz = 1\n", 1},
        LengthCase{"LoneSecondPiece", "[s]\nk Line0002 = \"cd\"\nm Line0001 = x\n", 0},
        LengthCase{"LongLine",
                   "[s]\nk = 0123456789012345678901234567890123456789012345678901234567890123456789"
                   "0123456789012345678901234567890123456789012345678901234567890123456789"
                   "0123456789012345678901234567890123456789012345678901234567890123456789"
                   "0123456789012345678901234567890123456789012345678901234567890123456789\n",
                   0}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST(KeptLengthOfSets, EverySetEntryKeepsItsValueLength) {
    for (int32_t sorted : {0, 1}) {
        auto doc = newDoc(sorted);
        ASSERT_EQ(readBytes(doc.get(), "[s]\nk = a value read from the file\n"), 0);
        // A shorter value over a longer one, an escaped one, a trimmed one
        // and typed ones.
        ASSERT_EQ(IniSetRawString(doc.get(), "s", "k", "b"), 1);
        ASSERT_EQ(IniSetString(doc.get(), "s", "escaped", "tab\there \"quoted\"\n"), 1);
        ASSERT_EQ(IniSetStringEx(doc.get(), "s", "trimmed", "  inner  ", 0, 0), 1);
        ASSERT_EQ(IniSetStringEx(doc.get(), "s", "null", nullptr, 0, 0), 1);
        ASSERT_EQ(IniSetInt32(doc.get(), "t", "int", -2147483647 - 1), 1);
        ASSERT_EQ(IniSetReal(doc.get(), "t", "real", 1.5), 1);
        expectLengthsKept(doc.get());
        const char* value = nullptr;
        ASSERT_EQ(IniGetString(doc.get(), "s", "escaped", &value), 1);
        EXPECT_STREQ(value, "tab\there \"quoted\"\n");
    }
}

TEST(KeptLengthOfRecords, TheLengthDoesNotWidenAnEntry) {
    // Two text pointers, the key's prefix, the line and one word shared by
    // the length and the flags: 24 bytes on the 32-bit target.
    EXPECT_EQ(sizeof(IniEntry), 2 * sizeof(char*) + sizeof(uint64_t) + 2 * sizeof(uint32_t));
}

TEST(KeptLengthOfRecords, ALengthTooLongForTheFieldIsMeasuredWhenAsked) {
    char text[] = "measured";
    IniEntry entry = {};
    iniSetEntryValue(&entry, text, static_cast<size_t>(k_IniValueLengthUnknown) + 1);
    EXPECT_EQ(entry.valueLength, k_IniValueLengthUnknown);
    EXPECT_EQ(iniEntryValueLength(entry), strlen(text));
    iniSetEntryValue(&entry, text, 3);
    EXPECT_EQ(iniEntryValueLength(entry), 3u);
}

}  // namespace
