// The lookups of a document answer as the searches of the list operations
// would, whatever the document went through: many lookups (which give large
// lists a hash index), sets and removals in between, repeated names, names
// with white space at their ends, and changes of the case mode after sorting.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ini/ini.h"
#include "ini/document/ini_document.h"
#include "ini/document/ini_lookup.h"
#include "ini_test_util.h"

namespace {

using ini_test::newDoc;

// The search the list operations define: binary in a sorted list, linear
// from the first element otherwise, with the comparators of the case mode.
int32_t referenceSection(const IniHandle* handle, const char* name) {
    const ListMemBlockCompareFunction compare = handle->caseSensitive ? IniCompareSectionToName
                                                                      : IniCompareISectionToName;
    return handle->sorted ? ListMemBlockBinaryFind(&handle->sections, name, compare)
                          : ListMemBlockFind(&handle->sections, -1, name, compare);
}

int32_t referenceEntry(const IniHandle* handle, const IniSection* section, const char* key) {
    const ListMemBlockCompareFunction compare = handle->caseSensitive ? IniCompareEntryToName
                                                                      : IniCompareIEntryToName;
    return section->sorted ? ListMemBlockBinaryFind(&section->entries, key, compare)
                           : ListMemBlockFind(&section->entries, -1, key, compare);
}

int sameName(const IniHandle* handle, const char* a, const char* b) {
    return (handle->caseSensitive ? strcmp(a, b) : IniCompareNoCase(a, b)) == 0;
}

// Looks name up both ways: the same position for unsorted lists, an element
// of the name (or none) both ways for sorted ones.
void expectSameSection(const IniHandle* handle, const std::string& name) {
    const int32_t expected = referenceSection(handle, name.c_str());
    const int32_t got = iniFindSectionIndex(handle, name.c_str()) + 1;
    if (!handle->sorted) {
        ASSERT_EQ(got, expected) << "[" << name << "]";
    } else {
        ASSERT_EQ(got != 0, expected != 0) << "[" << name << "]";
        if (got != 0) {
            ASSERT_TRUE(sameName(handle, name.c_str(),
                                 iniSectionAt(handle, static_cast<uint32_t>(got - 1))->name));
        }
    }
}

void expectSameEntry(const IniHandle* handle, const IniSection* section, const std::string& key) {
    const int32_t expected = referenceEntry(handle, section, key.c_str());
    const int32_t got = iniFindEntryIndex(handle, section, key.c_str()) + 1;
    if (!section->sorted) {
        ASSERT_EQ(got, expected) << key;
    } else {
        ASSERT_EQ(got != 0, expected != 0) << key;
        if (got != 0) {
            ASSERT_TRUE(sameName(handle, key.c_str(),
                                 iniEntryAt(section, static_cast<uint32_t>(got - 1))->key));
        }
    }
}

std::string randomName(std::mt19937& random, const char* stem) {
    static const char* const k_Variants[] = {"", " ", "\t", "  "};
    std::string name = std::string(stem) + std::to_string(random() % 60);
    if (random() % 2) name[0] = static_cast<char>(toupper(static_cast<unsigned char>(name[0])));
    if (random() % 10 == 0) name = k_Variants[random() % 4] + name + k_Variants[random() % 4];
    return name;
}

TEST(IniLookupIndex, AnswersAsTheListSearches) {
    for (int32_t sorted : {0, 1}) {
        for (int32_t unique : {1, 0}) {
            std::mt19937 random(static_cast<unsigned>(sorted * 2 + unique));
            auto doc = newDoc(sorted);
            IniSetUniqueEntries(doc.get(), unique);
            // Names with white space at the ends come from reading runs (a
            // joined run's base) and from sets (section names as given).
            ASSERT_EQ(ini_test::readBytes(doc.get(), "[s1]\nk2  Line0001=a\nk3 Line0001=b\n"), 0);
            for (int step = 0; step < 6000; ++step) {
                const std::string section = randomName(random, "s");
                const std::string key = randomName(random, "k");
                const unsigned action = random() % 100;
                if (action < 25) {
                    ASSERT_GE(IniSetInt32(doc.get(), section.c_str(), key.c_str(), step), 1);
                } else if (action < 30) {
                    IniRemoveEntry(doc.get(), section.c_str(), key.c_str());
                } else if (action < 31) {
                    IniRemoveSection(doc.get(), section.c_str());
                } else if (action < 32) {
                    IniSetCaseSensitive(doc.get(), !doc->caseSensitive);
                } else if (action < 33 && sorted) {
                    IniSortAll(doc.get());
                } else {
                    expectSameSection(doc.get(), section);
                    const IniSection* found = iniFindSection(doc.get(), section.c_str());
                    if (found != nullptr) expectSameEntry(doc.get(), found, key);
                }
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST(IniLookupIndex, LargeSectionsStayCorrectAcrossChanges) {
    auto doc = newDoc(1);
    std::string text = "[big]\n";
    for (int i = 0; i < 3000; ++i)
        text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    ASSERT_EQ(ini_test::readBytes(doc.get(), text), 0);
    int32_t value = -1;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3000; ++i) {
            ASSERT_EQ(IniGetInt32(doc.get(), "BIG", ("KEY" + std::to_string(i)).c_str(), &value),
                      1);
            ASSERT_EQ(value, i + round);
            ASSERT_EQ(
                IniGetInt32(doc.get(), "big", ("key" + std::to_string(i) + "x").c_str(), &value),
                0);
        }
        ASSERT_NE(iniFindSection(doc.get(), "big")->index.slots, nullptr);  // the index is in use
        for (int i = 0; i < 3000; ++i) {
            ASSERT_EQ(
                IniSetInt32(doc.get(), "big", ("key" + std::to_string(i)).c_str(), i + round + 1),
                1);
        }
    }
    EXPECT_EQ(IniRemoveEntry(doc.get(), "big", "key7"), 1);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(IniEntryExists(doc.get(), "big", "key7"), 0);
    EXPECT_EQ(IniEntryExists(doc.get(), "big", "key8"), 1);
}

// Names of every length up to and past the two prefix words, each the one
// before with a byte more, so that a lookup must tell a name from its own
// prefixes and from a name that differs in the last byte only; looked up in
// another case, often enough that lists of the document take their indexes.
TEST(IniLookupIndex, NamesOfEveryLengthAreToldApart) {
    constexpr int k_Longest = 20;
    for (int32_t sorted : {0, 1}) {
        auto doc = newDoc(sorted);
        std::string text;
        std::string name;
        for (int length = 1; length <= k_Longest; ++length) {
            name += static_cast<char>('a' + length % 26);
            text += "[" + name + "]\n";
            std::string key;
            for (int keyLength = 1; keyLength <= k_Longest; ++keyLength) {
                key += static_cast<char>('p' + keyLength % 10);
                text += key + "=" + std::to_string(length * 100 + keyLength) + "\n";
            }
        }
        ASSERT_EQ(ini_test::readBytes(doc.get(), text), 0);
        for (int round = 0; round < 8; ++round) {
            std::string section;
            for (int length = 1; length <= k_Longest; ++length) {
                section += static_cast<char>('A' + length % 26);
                std::string key;
                for (int keyLength = 1; keyLength <= k_Longest; ++keyLength) {
                    key += static_cast<char>('P' + keyLength % 10);
                    int32_t value = -1;
                    ASSERT_EQ(IniGetInt32(doc.get(), section.c_str(), key.c_str(), &value), 1)
                        << section << "/" << key;
                    ASSERT_EQ(value, length * 100 + keyLength) << section << "/" << key;
                    std::string other = key;
                    other.back() = static_cast<char>(other.back() + 1);
                    EXPECT_EQ(IniEntryExists(doc.get(), section.c_str(), other.c_str()), 0)
                        << other;
                    EXPECT_EQ(IniEntryExists(doc.get(), section.c_str(), (key + "~").c_str()), 0);
                }
            }
        }
        EXPECT_NE(doc->sectionIndex.slots, nullptr);  // the sections' index answered too
    }
}

// A sorted list that repeats a name may answer with any element of that
// name, but with the same one for as long as the list does not change, in
// either case mode: a document read once reads the same at its hundredth
// lookup, when its lists have served enough lookups to be indexed, as at
// its first.
TEST(IniLookupIndex, ARepeatedNameFindsTheSameElementAtEveryLookup) {
    std::string repeatedSections;
    std::string repeatedKeys = "[dup]\n";
    for (int copy = 0; copy < 40; ++copy) {
        repeatedSections += "[dup]\nn=" + std::to_string(copy) + "\n";
        repeatedKeys += "n=" + std::to_string(copy) + "\n";
    }
    for (const std::string& text : {repeatedSections, repeatedKeys}) {
        for (int32_t caseSensitive : {0, 1}) {
            auto doc = newDoc(1);
            IniSetCaseSensitive(doc.get(), caseSensitive);
            ASSERT_EQ(ini_test::readBytes(doc.get(), text), 0);
            int32_t first = -1;
            ASSERT_EQ(IniGetInt32(doc.get(), "dup", "n", &first), 1);
            for (int lookup = 0; lookup < 100; ++lookup) {
                int32_t value = -1;
                ASSERT_EQ(IniGetInt32(doc.get(), "dup", "n", &value), 1);
                ASSERT_EQ(value, first)
                    << text.substr(0, 12) << " lookup " << lookup << " case " << caseSensitive;
            }
        }
    }
}

// A list too short for an index is searched in place by the lookups; in a
// sorted list that is the binary search itself, so that a name given twice,
// or with white space at its ends, is answered at the very position the
// search of the list operations gives, in either case mode.
struct ShortListCase {
    const char* text;
    const char* section;
    const char* key;
};

TEST(IniLookupIndex, AShortSortedListAnswersAtItsBinarySearchsPosition) {
    const ShortListCase k_Cases[] = {
        {"[s]\nk=1\n", "s", "K"},
        {"[s]\nk=1\n", "s", "k2"},
        {"[s]\na=1\nn=2\nn=3\nz=4\n", "S", "n"},
        {"[s]\nn=1\nn=2\nn=3\nn=4\nn=5\nn=6\nn=7\n", "s", "N"},
        {"[s]\na=1\nb=2\nc=3\nd=4\ne=5\nf=6\ng=7\nh=8\ni=9\nj=10\nk=11\nl=12\nm=13\nn=14\no=15\n",
         "s", "O"},
        {"[s]\nkeyOfTwelve1=1\nkeyOfTwelve2=2\nkeyOfTwelve3=3\n", "s", "KEYOFTWELVE2"},
        {"[s]\nkeyOfTwelve1=1\nkeyOfTwelve3=3\n", "s", "keyOfTwelve2"},
        {"[s]\nk2  Line0001=a\nk3 Line0001=b\nk4=c\n", "s", "k2"},
        {"[s]\nk2  Line0001=a\nk3 Line0001=b\nk4=c\n", "s", " k3 "},
        {"[s]\nk=1\n", " s\t", "k"},
        {"[sectionOfSeventeen]\nk=1\n[sectionOfSeventeeo]\nk=2\n", "SECTIONOFSEVENTEEN", "k"},
    };
    for (const ShortListCase& row : k_Cases) {
        for (int32_t caseSensitive : {0, 1}) {
            auto doc = newDoc(1);
            IniSetCaseSensitive(doc.get(), caseSensitive);
            ASSERT_EQ(ini_test::readBytes(doc.get(), row.text), 0);
            const int32_t section = referenceSection(doc.get(), row.section);
            ASSERT_EQ(iniFindSectionIndex(doc.get(), row.section), section - 1)
                << row.text << row.section;
            if (section == 0) continue;
            const IniSection* found = iniSectionAt(doc.get(), static_cast<uint32_t>(section - 1));
            ASSERT_LT(iniEntryCount(found), 16u);
            EXPECT_EQ(iniFindEntryIndex(doc.get(), found, row.key),
                      referenceEntry(doc.get(), found, row.key) - 1)
                << row.text << row.key << " case " << caseSensitive;
        }
    }
}

}  // namespace
