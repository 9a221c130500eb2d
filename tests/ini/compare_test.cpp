// The case-insensitive comparison and the eight comparators of sections and
// entries.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ini/ini.h"
#include "ini/document/ini_document.h"
#include "ini_test_util.h"

namespace {

// Checks that names follow one ordering rule whichever function compares them. Fixed pairs pin
// IniCompareNoCase itself, to exactly -1, 0 or 1; the comparators are then called directly, and
// sorted documents show the order they lead to. Last, random names use IniCompareNoCase as the
// yardstick for the comparisons that work on prepared prefixes. There sign reduces both results to
// -1, 0 or 1, so two functions agree when their directions agree, whatever magnitudes they return.
int sign(int value) { return (value > 0) - (value < 0); }

TEST(IniCompareNoCase, SkipsLeadingAndIgnoresTrailingWhiteSpace) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"abc", "ABC", 0},     {"abc", "  ABC", 0},
        {"abc", "Abc  ", 0},   {"\t\v abc \f\r\n", "ABC", 0},
        {"a b", "a  b", 1},  // 'B' (0x42) against ' ' (0x20)
        {"a_b", "ab", 1},    // '_' is 0x5F, 'B' 0x42
        {"ab", "abc", -1},     {"abc", "ab", 1},
        {"ab", "ab x", -1},    {"", "", 0},
        {"", "   ", 0},        {"", "a", -1},
        {nullptr, nullptr, 0}, {nullptr, "", -1},
        {"", nullptr, 1},      {"\xe4", "\xc4", 1},  // bytes from 0x80 up are not letters
        {"Z", "a", 1},         {"[", "a", 1},        // upper case: '[' 0x5B after 'A' 0x41
    };
    // Null sorts before the empty string, while white space alone equals it. A blank counts as
    // trailing only if nothing follows it, so "ab x" is longer than "ab" and comes after it.
    for (const Case& c : cases) {
        EXPECT_EQ(IniCompareNoCase(c.a, c.b), c.expected)
            << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)");
    }
}

TEST(IniCompare, ComparatorsFollowTheirCaseMode) {
    IniSection upper = {};
    IniSection lower = {};
    upper.name = const_cast<char*>("Name");
    lower.name = const_cast<char*>("name");
    // The section comparators receive the address of a pointer to a section, the entry comparators
    // the address of the entry itself, so only the sections need these slots.
    IniSection* upperSlot = &upper;
    IniSection* lowerSlot = &lower;
    IniEntry upperEntry = {};
    IniEntry lowerEntry = {};
    upperEntry.key = const_cast<char*>("Key");
    lowerEntry.key = const_cast<char*>("key");

    // Exact order compares the bytes as they are: 'N' is 0x4E and 'n' 0x6E, so "Name" comes first.
    EXPECT_LT(IniCompareSectionNames(&upperSlot, &lowerSlot), 0);
    EXPECT_EQ(IniCompareISectionNames(&upperSlot, &lowerSlot), 0);
    EXPECT_LT(IniCompareSectionToName("Name", &lowerSlot), 0);
    EXPECT_EQ(IniCompareSectionToName("name", &lowerSlot), 0);
    EXPECT_EQ(IniCompareISectionToName(" NAME ", &lowerSlot), 0);
    EXPECT_GT(IniCompareISectionToName("names", &lowerSlot), 0);

    EXPECT_LT(IniCompareEntryNames(&upperEntry, &lowerEntry), 0);
    EXPECT_EQ(IniCompareIEntryNames(&upperEntry, &lowerEntry), 0);
    EXPECT_NE(IniCompareEntryToName("KEY", &lowerEntry), 0);
    EXPECT_EQ(IniCompareIEntryToName("KEY", &lowerEntry), 0);
    // In upper case 'A' (0x41) meets 'K' (0x4B), so the first letter already decides.
    EXPECT_EQ(sign(IniCompareIEntryToName("a_b", &lowerEntry)), -1);
}

TEST(IniCompare, SortedDocumentsOrderByUpperCaseBytes) {
    auto doc = ini_test::newDoc(1);
    ASSERT_EQ(ini_test::readBytes(doc.get(), "[s]\nab=1\na_b=2\nAA=3\nZ=4\n[B]\n[a]\n"), 0);
    // In upper case 'B' (0x42) precedes '_' (0x5F), which puts ab before a_b.
    EXPECT_EQ(ini_test::dump(doc.get(), false), "[a]\n[B]\n[s]\nAA=3\nab=1\na_b=2\nZ=4\n");

    auto exact = ini_test::newDoc(0);
    IniSetCaseSensitive(exact.get(), 1);
    ASSERT_EQ(ini_test::readBytes(exact.get(), "[s]\nab=1\na_b=2\nAA=3\nZ=4\n[B]\n[a]\n"), 0);
    IniSortAll(exact.get());
    // With exact bytes '_' (0x5F) precedes 'b' (0x62), so a_b now comes before ab, and Z (0x5A)
    // before both.
    EXPECT_EQ(ini_test::dump(exact.get(), false), "[B]\n[a]\n[s]\nAA=3\nZ=4\na_b=2\nab=1\n");
}

TEST(IniCompare, SearchesOrderNamesExactlyAsIniCompareNoCase) {
    // The searches compare prepared prefixes; whatever the names, the order
    // must be IniCompareNoCase's.  Names share long stems, cross the 8- and
    // 16-byte marks, and some have white space at their ends.
    std::mt19937 random(3);
    const std::string alphabet = "aAbB_Z[ \t\xe4\xc4";
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        // Stems run from 0 to 17 letters and tails add up to 5, so names reach 22 bytes.
        std::string name = (i % 3 == 0) ? "" : std::string(random() % 18, 'S');
        const size_t tail = random() % 6;
        for (size_t k = 0; k < tail; ++k) name += alphabet[random() % alphabet.size()];
        names.push_back(name);
    }
    std::vector<IniEntry> entries(names.size());
    std::vector<IniSection> sections(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        // The keys point into the strings of names, so names must not grow or change from here on.
        entries[i].key = const_cast<char*>(names[i].c_str());
        iniNameEntry(&entries[i], names[i].size());
        sections[i].name = const_cast<char*>(names[i].c_str());
        iniNameSection(&sections[i], names[i].size());
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const IniQuery query = iniMakeQuery(names[i].c_str());
        for (size_t j = 0; j < names.size(); ++j) {
            // Each pair is met in both orders and each name also meets itself, which covers the
            // antisymmetry and the equal result.
            const int expected = sign(IniCompareNoCase(names[i].c_str(), names[j].c_str()));
            ASSERT_EQ(sign(iniCompareQueryToEntry(query, entries[j])), expected)
                << names[i] << "|" << names[j];
            ASSERT_EQ(sign(iniCompareQueryToSection(query, sections[j])), expected)
                << names[i] << "|" << names[j];
            ASSERT_EQ(sign(iniCompareEntryKeys(entries[i], entries[j])), expected)
                << names[i] << "|" << names[j];
            ASSERT_EQ(sign(iniCompareSectionNames(sections[i], sections[j])), expected)
                << names[i] << "|" << names[j];
        }
    }
}

}  // namespace
