// Lookups, enumeration, line numbers, removal and sorting.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "ini/ini.h"
#include "ini_test_util.h"

namespace {

using ini_test::dump;
using ini_test::newDoc;
using ini_test::readBytes;

// Positions count from 1. Zero, negative positions and those behind the last item return 0 instead
// of failing in some other way.
TEST(IniEnumerate, SectionsAndEntriesByPosition) {
    auto doc = newDoc();
    ASSERT_EQ(readBytes(doc.get(), "[one]\na=1\nb=2\n[two]\n"), 0);
    EXPECT_EQ(IniGetNumSections(doc.get()), 2);
    const char* text = nullptr;
    const struct {
        int32_t position;
        const char* name;
    } sections[] = {{1, "one"}, {2, "two"}, {0, nullptr}, {3, nullptr}, {-1, nullptr}};
    for (const auto& c : sections) {
        EXPECT_EQ(IniGetSectionName(doc.get(), c.position, &text), c.name ? 1 : 0) << c.position;
        if (c.name) {
            EXPECT_STREQ(text, c.name);
        }
    }
    // The count is 0 both for a section without entries and for a section that does not exist, so
    // it cannot serve as a test for existence.
    EXPECT_EQ(IniGetNumEntries(doc.get(), "ONE"), 2);
    EXPECT_EQ(IniGetNumEntries(doc.get(), "two"), 0);
    EXPECT_EQ(IniGetNumEntries(doc.get(), "three"), 0);
    EXPECT_EQ(IniGetEntryName(doc.get(), "one", 2, &text), 1);
    EXPECT_STREQ(text, "b");
    EXPECT_EQ(IniGetEntryValue(doc.get(), "one", 1, &text), 1);
    EXPECT_STREQ(text, "1");
    // The pointer still holds "1" from the last successful call. That it is null after these three
    // failures shows that a failing lookup clears its output, so callers cannot keep using an old
    // text by mistake.
    EXPECT_EQ(IniGetEntryName(doc.get(), "one", 3, &text), 0);
    EXPECT_EQ(IniGetEntryValue(doc.get(), "one", 0, &text), 0);
    EXPECT_EQ(IniGetEntryValue(doc.get(), "three", 1, &text), 0);
    EXPECT_EQ(text, nullptr);
}

TEST(IniEnumerate, LineNumbers) {
    auto doc = newDoc(1);
    ASSERT_EQ(readBytes(doc.get(), "; c\n[b]\n\nk=1\n[a]\nx=2\n"), 0);
    EXPECT_EQ(IniGetSectionLine(doc.get(), "b"), 2);
    EXPECT_EQ(IniGetSectionLine(doc.get(), "a"), 5);
    EXPECT_EQ(IniGetSectionLine(doc.get(), "c"), -1);
    EXPECT_EQ(IniGetEntryLine(doc.get(), "b", "k"), 4);
    EXPECT_EQ(IniGetEntryLine(doc.get(), "b", "x"), -1);
    // IniGetEntryLine found "k" just before, yet the last line is still -1: that call does not set
    // it. IniEntryExists and the value getters do.
    EXPECT_EQ(IniGetLastEntryLine(doc.get()), -1);
    EXPECT_EQ(IniEntryExists(doc.get(), "a", "x"), 1);
    EXPECT_EQ(IniGetLastEntryLine(doc.get()), 6);
    int32_t value = 0;
    EXPECT_EQ(IniGetInt32(doc.get(), "b", "k", &value), 1);
    EXPECT_EQ(IniGetLastEntryLine(doc.get()), 4);
    EXPECT_EQ(IniEntryExists(doc.get(), "a", "missing"), 0);  // a failed lookup changes nothing
    EXPECT_EQ(IniGetLastEntryLine(doc.get()), 4);
    EXPECT_EQ(IniSectionExists(doc.get(), "A"), 1);
    EXPECT_EQ(IniSectionExists(doc.get(), "z"), 0);
}

TEST(IniRemove, EntriesAndSections) {
    auto doc = newDoc();
    // This must come before reading, or the second "k" would not be kept as an entry of its own.
    IniSetUniqueEntries(doc.get(), 0);
    ASSERT_EQ(readBytes(doc.get(), "[s]\nk=1\nk=2\nj=3\n[t]\nk=4\n"), 0);
    EXPECT_EQ(IniRemoveEntry(doc.get(), "s", "k"), 1);  // the first, as a linear search finds it
    EXPECT_EQ(dump(doc.get(), false), "[s]\nk=2\nj=3\n[t]\nk=4\n");
    EXPECT_EQ(IniRemoveEntry(doc.get(), "s", "missing"), 0);
    EXPECT_EQ(IniRemoveEntry(doc.get(), "missing", "k"), 0);
    EXPECT_EQ(IniRemoveSection(doc.get(), "S"), 1);
    EXPECT_EQ(IniRemoveSection(doc.get(), "s"), 0);
    EXPECT_EQ(dump(doc.get(), false), "[t]\nk=4\n");
}

// A caller may keep a returned text while other entries change. One text comes from reading and
// one from a set call, so both ways of storing a value are covered.
TEST(IniEnumerate, HandedOutTextsOutliveChangesToOtherEntries) {
    auto doc = newDoc(1);
    ASSERT_EQ(readBytes(doc.get(), "[s]\nm=read\n"), 0);
    ASSERT_EQ(IniSetString(doc.get(), "s", "n", "set"), 1);
    const char* read = nullptr;
    const char* set = nullptr;
    ASSERT_EQ(IniGetEntryValue(doc.get(), "s", 1, &read), 1);
    ASSERT_EQ(IniGetEntryValue(doc.get(), "s", 2, &set), 1);
    // Many more entries and sections move the lists around.
    for (int i = 0; i < 2000; ++i) {
        // Keys starting with 'k' sort before "m" and "n", so each insertion shifts the two entries
        // whose texts are being held.
        ASSERT_EQ(IniSetInt32(doc.get(), "s", ("k" + std::to_string(i)).c_str(), i), 1);
        ASSERT_EQ(IniSetInt32(doc.get(), ("t" + std::to_string(i)).c_str(), "k", i), 1);
        // Each odd step removes the key of the step before, so removals shift the list as well;
        // k1, k3 and so on stay.
        if (i % 2) {
            ASSERT_EQ(IniRemoveEntry(doc.get(), "s", ("k" + std::to_string(i - 1)).c_str()), 1);
        }
    }
    EXPECT_STREQ(read, "read");
    EXPECT_STREQ(set, "set");
}

TEST(IniSort, SortingAnUnsortedDocument) {
    auto doc = newDoc(0);
    ASSERT_EQ(readBytes(doc.get(), "[c]\nz=1\ny=2\n[a]\nq=1\np=2\n[b]\n"), 0);
    // Sorting one section leaves the order of the sections and the entries of the others alone.
    // That section then takes new entries in sorted order, as "x" below shows, while "a" appends
    // "o" at its end.
    EXPECT_EQ(IniSortEntries(doc.get(), "c"), 1);
    EXPECT_EQ(IniSortEntries(doc.get(), "missing"), 0);
    EXPECT_EQ(dump(doc.get(), false), "[c]\ny=2\nz=1\n[a]\nq=1\np=2\n[b]\n");
    IniSortSections(doc.get());
    EXPECT_EQ(dump(doc.get(), false), "[a]\nq=1\np=2\n[b]\n[c]\ny=2\nz=1\n");
    // The section "a" was not sorted: new entries are still appended to it.
    ASSERT_EQ(IniSetInt32(doc.get(), "a", "o", 3), 1);
    ASSERT_EQ(IniSetInt32(doc.get(), "c", "x", 3), 1);
    EXPECT_EQ(dump(doc.get(), false), "[a]\nq=1\np=2\no=3\n[b]\n[c]\nx=3\ny=2\nz=1\n");
    IniSortAll(doc.get());
    EXPECT_EQ(dump(doc.get(), false), "[a]\no=3\np=2\nq=1\n[b]\n[c]\nx=3\ny=2\nz=1\n");
}

TEST(IniSort, SortedDocumentsStaySearchable) {
    // Random sets, removals and reads into a sorted document; every name
    // present must be found by the binary searches afterwards.
    std::mt19937 random(11);
    auto doc = newDoc(1);
    std::set<std::pair<std::string, std::string>> present;
    for (int step = 0; step < 3000; ++step) {
        const std::string section = "S" + std::to_string(random() % 40);
        const std::string key = (random() % 2 ? "k" : "K") + std::to_string(random() % 60);
        // The document ignores case, so "K7" and "k7" are one entry. The model set must store one
        // spelling, or its count of present names would drift from the document's.
        std::string lower = key;
        lower[0] = 'k';
        if (random() % 4 == 0) {
            const int32_t removed = IniRemoveEntry(doc.get(), section.c_str(), key.c_str());
            // The set's erase returns how many elements it removed, 0 or 1, which is exactly what
            // the document has to report for the same name.
            EXPECT_EQ(removed, present.erase({section, lower}) ? 1 : 0);
        } else {
            ASSERT_EQ(IniSetInt32(doc.get(), section.c_str(), key.c_str(), step), 1);
            present.insert({section, lower});
        }
    }
    // Reading into a document that already has content must insert in order too. "S100" belongs
    // between "S10" and "S11", not at the end, and a misplaced section could be missed by a binary
    // search.
    ASSERT_EQ(readBytes(doc.get(), "[S70]\nnew=1\n[S100]\nk1=1\n"), 0);
    present.insert({"S100", "k1"});
    for (const auto& p : present) {
        EXPECT_EQ(IniEntryExists(doc.get(), p.first.c_str(), p.second.c_str()), 1)
            << p.first << " " << p.second;
    }
    EXPECT_EQ(IniEntryExists(doc.get(), "S70", "new"), 1);
}

TEST(IniLookup, CaseSensitiveDocuments) {
    auto doc = newDoc(1);
    // The mode is set before reading, so "Sec" and "sec" become two sections and "Key" and "key"
    // two entries. In this mode leading white space counts as well, so " Sec" finds nothing.
    IniSetCaseSensitive(doc.get(), 1);
    ASSERT_EQ(readBytes(doc.get(), "[Sec]\nKey=1\nkey=2\n[sec]\nKey=3\n"), 0);
    const char* text = nullptr;
    ASSERT_EQ(IniGetRawString(doc.get(), "sec", "Key", &text), 1);
    EXPECT_STREQ(text, "3");
    ASSERT_EQ(IniGetRawString(doc.get(), "Sec", "key", &text), 1);
    EXPECT_STREQ(text, "2");
    EXPECT_EQ(IniGetRawString(doc.get(), "SEC", "Key", &text), 0);
    EXPECT_EQ(IniGetRawString(doc.get(), " Sec", "Key", &text), 0);
}

}  // namespace
