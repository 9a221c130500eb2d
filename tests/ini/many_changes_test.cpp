// A document through tens of thousands of random sets, removals and lookups,
// against a model that does the same on plain vectors with the searches of
// the list operations (binary search as listBinarySearch probes, linear
// search from the first element).  The lists grow long enough to take blocks
// (hundreds of entries in a section, over a thousand sections), keys repeat
// in other capitals, and the case mode changes now and then, so that lists
// are searched while out of order in the mode of the moment.
//
// After every change the document must hold what the model holds, in the
// same order.  Only where a sorted list holds several elements of one name
// does the library leave open which of them a lookup meets: a getter must
// then hand out one of their values, and a removal must take out exactly one
// of them, which the model then drops too.

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ini/ini.h"
#include "ini_test_util.h"

namespace {

using ini_test::newDoc;

struct Entry {
    std::string key;
    std::string value;
};

struct Section {
    std::string name;
    bool sorted;
    std::vector<Entry> entries;
};

// The document as the library's algorithms define it, on vectors.
class Model {
public:
    Model(bool sorted, bool unique) : m_sorted(sorted), m_unique(unique) {}

    int compare(const std::string& key, const std::string& element) const {
        return m_caseSensitive ? strcmp(key.c_str(), element.c_str())
                               : IniCompareNoCase(key.c_str(), element.c_str());
    }

    // listBinarySearch over count elements: the index found, or -1 and the
    // insertion point.
    template <typename Name>
    std::pair<long, size_t> binarySearch(const std::string& key, size_t count, Name name) const {
        if (count == 0) return {-1, 0};
        long lower = 0;
        long upper = static_cast<long>(count) - 1;
        long middle = 0;
        int answer = 0;
        while (lower <= upper) {
            middle = (lower + upper) / 2;
            answer = compare(key, name(static_cast<size_t>(middle)));
            if (answer < 0) {
                upper = middle - 1;
            } else if (answer > 0) {
                lower = middle + 1;
            } else {
                return {middle, 0};
            }
        }
        return {-1, std::min(static_cast<size_t>(middle + (answer > 0 ? 1 : 0)), count)};
    }

    template <typename Name>
    std::pair<long, size_t> search(bool sorted, const std::string& key, size_t count,
                                   Name name) const {
        if (sorted) return binarySearch(key, count, name);
        for (size_t i = 0; i < count; ++i) {
            if (compare(key, name(i)) == 0) return {static_cast<long>(i), 0};
        }
        return {-1, count};
    }

    std::pair<long, size_t> findSection(const std::string& name) const {
        return search(m_sorted, name, m_sections.size(),
                      [&](size_t i) -> const std::string& { return m_sections[i]->name; });
    }

    std::pair<long, size_t> findEntry(const Section& section, const std::string& key) const {
        return search(section.sorted, key, section.entries.size(),
                      [&](size_t i) -> const std::string& { return section.entries[i].key; });
    }

    // Where an insertion goes: before the equal element found, else at the
    // insertion point; behind the last element in an unsorted list.
    static size_t slot(bool sorted, std::pair<long, size_t> found, size_t count) {
        if (!sorted) return count;
        return found.first >= 0 ? static_cast<size_t>(found.first) : found.second;
    }

    // Whether a set to the name goes to one of several sections of the
    // name, which of them being the library's choice.
    bool setChooses(const std::string& name) const {
        if (m_current != nullptr && compare(name, m_current->name) == 0) return false;
        return m_sorted && repeated(name);
    }

    // Whether several sections bear the name, which only a change of the
    // case mode can bring about.
    bool repeated(const std::string& name) const {
        return m_caseChanged && sectionsNamed(name) > 1;
    }
    // Whether several entries of a section bear the key.
    bool repeated(const Section& section, const std::string& key) const {
        return (!m_unique || m_caseChanged) && entriesNamed(section, key) > 1;
    }

    void setCaseSensitive(bool caseSensitive) {
        m_caseSensitive = caseSensitive;
        m_caseChanged = true;
    }

    // A set; chosen, when given, is the section of several that the library
    // chose.
    void set(const std::string& name, const std::string& key, const std::string& value,
             Section* chosen = nullptr) {
        Section* section = m_current;
        if (chosen != nullptr) {
            section = chosen;
        } else if (section == nullptr || compare(name, section->name) != 0) {
            const auto found = findSection(name);
            section = found.first >= 0 ? m_sections[static_cast<size_t>(found.first)].get()
                                       : nullptr;
        }
        if (section == nullptr) {
            auto made = std::make_unique<Section>(Section{name, m_sorted, {}});
            made->entries.push_back({key, value});
            section = made.get();
            const size_t at = slot(m_sorted, findSection(name), m_sections.size());
            m_sections.insert(m_sections.begin() + static_cast<long>(at), std::move(made));
        } else {
            if (m_unique) {
                for (auto found = findEntry(*section, key); found.first >= 0;
                     found = findEntry(*section, key)) {
                    section->entries.erase(section->entries.begin() + found.first);
                }
            }
            const size_t at =
                slot(section->sorted, findEntry(*section, key), section->entries.size());
            section->entries.insert(section->entries.begin() + static_cast<long>(at), {key, value});
        }
        m_current = section;
    }

    // How many elements of the name a list holds, in the case mode.
    size_t sectionsNamed(const std::string& name) const {
        return static_cast<size_t>(
            std::count_if(m_sections.begin(), m_sections.end(),
                          [&](const auto& s) { return compare(name, s->name) == 0; }));
    }
    size_t entriesNamed(const Section& section, const std::string& key) const {
        return static_cast<size_t>(
            std::count_if(section.entries.begin(), section.entries.end(),
                          [&](const Entry& e) { return compare(key, e.key) == 0; }));
    }

    // A section the library finds without a doubt which: no other of its
    // name.  Null when there is none or the name is ambiguous.
    Section* unambiguousSection(const std::string& name, bool* ambiguous) {
        *ambiguous = repeated(name);
        if (*ambiguous) return nullptr;
        const auto found = findSection(name);
        return found.first >= 0 ? m_sections[static_cast<size_t>(found.first)].get() : nullptr;
    }

    void removeSection(const std::string& name) {
        const auto found = findSection(name);
        if (found.first < 0) return;
        if (m_sections[static_cast<size_t>(found.first)].get() == m_current) m_current = nullptr;
        m_sections.erase(m_sections.begin() + found.first);
    }

    void sortAll() {
        for (auto& section : m_sections) {
            std::stable_sort(
                section->entries.begin(), section->entries.end(),
                [&](const Entry& a, const Entry& b) { return compare(a.key, b.key) < 0; });
            section->sorted = true;
        }
        std::stable_sort(m_sections.begin(), m_sections.end(), [&](const auto& a, const auto& b) {
            return compare(a->name, b->name) < 0;
        });
        m_sorted = true;
    }

    // The document as ini_test::dump shows it without line numbers (every
    // value set quoted).
    std::string dump() const {
        std::string out;
        for (const auto& section : m_sections) {
            out += "[" + section->name + "]\n";
            for (const Entry& entry : section->entries)
                out += entry.key + "=" + entry.value + " q\n";
        }
        return out;
    }

    std::vector<std::unique_ptr<Section>> m_sections;
    Section* m_current = nullptr;
    bool m_sorted;
    bool m_unique;
    bool m_caseSensitive = false;
    bool m_caseChanged = false;
};

struct Shape {
    bool sorted;
    bool unique;
    bool switchCase;  // change the case mode now and then
    bool sortNow;     // sort the whole document now and then
    unsigned seed;
};

std::string describe(const Shape& shape) {
    return std::string(shape.sorted ? "sorted" : "unsorted") +
           (shape.unique ? ", unique" : ", repeated keys") +
           (shape.switchCase ? ", case mode changing" : "") +
           (shape.sortNow ? ", sorted now and then" : "");
}

// Names from a pool of count, the first letter now and then in capitals.
std::string nameFrom(std::mt19937& random, const char* stem, unsigned count) {
    std::string name = stem + std::to_string(random() % count);
    if (random() % 8 == 0) name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

// Where two dumps part: the line number and both lines.
std::string firstDifference(const std::string& got, const std::string& expected) {
    size_t line = 1;
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) {
        if (got[at] == '\n') ++line;
        ++at;
    }
    if (at == got.size() && at == expected.size()) return "";
    auto lineAround = [&](const std::string& text) {
        const size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        return text.substr(from, text.find('\n', from) - from);
    };
    return "line " + std::to_string(line) + ": got \"" + lineAround(got) + "\", expected \"" +
           lineAround(expected) + "\"";
}

class ManyChanges {
public:
    explicit ManyChanges(const Shape& shape)
        : m_shape(shape),
          m_doc(newDoc(shape.sorted)),
          m_model(shape.sorted, shape.unique),
          m_random(shape.seed) {
        IniSetUniqueEntries(m_doc.get(), shape.unique ? 1 : 0);
        IniSetOutputOptions(m_doc.get(), -1, '\0', 0, 1);
    }

    void run(int steps) {
        for (int step = 0; step < steps && !::testing::Test::HasFatalFailure(); ++step) {
            m_step = step;
            act();
            if (step % 2500 == 0) checkWhole();
        }
        checkWhole();
    }

    // Whether the lists grew long enough to take blocks (as seen at the
    // whole checks), which is what the test is about.
    bool tookBlocks() const { return m_sawEntryBlocks && m_sawSectionBlocks; }

    // What a map ordered by name without regard to case holds: with unique
    // entries and one case mode, the sorted document walks in its order.
    void checkAgainstMap() const {
        std::map<std::string, std::map<std::string, std::string, NoCase>, NoCase> map;
        for (const auto& section : m_model.m_sections) {
            auto& entries = map[section->name];
            for (const Entry& entry : section->entries) entries[entry.key] = entry.value;
        }
        std::string expected;
        for (const auto& section : map) {
            expected += "[" + section.first + "]\n";
            for (const auto& entry : section.second)
                expected += entry.first + "=" + entry.second + " q\n";
        }
        EXPECT_EQ(firstDifference(ini_test::dump(m_doc.get(), false), expected), "");
    }

private:
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const {
            return IniCompareNoCase(a.c_str(), b.c_str()) < 0;
        }
    };

    std::string anySection() {
        return m_random() % 10 < 7 ? nameFrom(m_random, "big", 3) : nameFrom(m_random, "s", 1400);
    }

    void act() {
        const unsigned action = m_random() % 1000;
        const std::string section = anySection();
        const std::string key = nameFrom(m_random, "k", 1200);
        if (action < 450) {
            const std::string value = "v" + std::to_string(m_step);
            // A set that found none of the sections made a new one, where
            // the search of the model also finds none.
            const bool chooses = m_model.setChooses(section);
            ASSERT_EQ(IniSetRawString(m_doc.get(), section.c_str(), key.c_str(), value.c_str()), 1);
            m_model.set(section, key, value, chooses ? sectionHolding(section, value) : nullptr);
        } else if (action < 560) {
            removeEntry(section, key);
        } else if (action < 563) {
            // Only small sections go, so that the large ones keep growing.
            const std::string small = nameFrom(m_random, "s", 1400);
            bool ambiguous = false;
            m_model.unambiguousSection(small, &ambiguous);
            if (ambiguous) return;
            IniRemoveSection(m_doc.get(), small.c_str());
            m_model.removeSection(small);
        } else if (action < 565 && m_shape.switchCase) {
            m_model.setCaseSensitive(!m_model.m_caseSensitive);
            IniSetCaseSensitive(m_doc.get(), m_model.m_caseSensitive ? 1 : 0);
        } else if (action < 566 && m_shape.sortNow) {
            IniSortAll(m_doc.get());
            m_model.sortAll();
        } else if (action < 850) {
            lookUp(section, key);
        } else {
            probePositions(section);
        }
        if (action < 566 && m_random() % 32 == 0) checkSection(section);
    }

    // The section of the name whose counterpart in the document holds the
    // value (the sections are in the same order both ways).
    Section* sectionHolding(const std::string& name, const std::string& value) {
        for (size_t i = 0; i < m_model.m_sections.size(); ++i) {
            if (m_model.compare(name, m_model.m_sections[i]->name) != 0) continue;
            const IniSection* section = iniSectionAt(m_doc.get(), static_cast<uint32_t>(i));
            for (uint32_t e = 0; e < iniEntryCount(section); ++e) {
                if (value == iniEntryAt(section, e)->value) return m_model.m_sections[i].get();
            }
        }
        return nullptr;
    }

    void removeEntry(const std::string& name, const std::string& key) {
        bool ambiguous = false;
        Section* section = m_model.unambiguousSection(name, &ambiguous);
        if (ambiguous) return;
        const int32_t removed = IniRemoveEntry(m_doc.get(), name.c_str(), key.c_str());
        if (section == nullptr) {
            ASSERT_EQ(removed, 0) << name;
            return;
        }
        const auto found = m_model.findEntry(*section, key);
        ASSERT_EQ(removed, found.first >= 0 ? 1 : 0) << name << " " << key;
        if (found.first < 0) return;
        if (!section->sorted || !m_model.repeated(*section, key)) {
            section->entries.erase(section->entries.begin() + found.first);
            return;
        }
        // One of several of the name: the first place where the document
        // and the model part is the one removed.
        const int32_t count = IniGetNumEntries(m_doc.get(), name.c_str());
        ASSERT_EQ(static_cast<size_t>(count) + 1, section->entries.size());
        size_t gone = section->entries.size() - 1;
        for (int32_t position = 1; position <= count; ++position) {
            const char* value = nullptr;
            IniGetEntryValue(m_doc.get(), name.c_str(), position, &value);
            if (section->entries[static_cast<size_t>(position - 1)].value != value) {
                gone = static_cast<size_t>(position - 1);
                break;
            }
        }
        ASSERT_EQ(m_model.compare(key, section->entries[gone].key), 0)
            << "an entry of another key went";
        section->entries.erase(section->entries.begin() + static_cast<long>(gone));
    }

    void lookUp(const std::string& name, const std::string& key) {
        bool ambiguous = false;
        const Section* section = m_model.unambiguousSection(name, &ambiguous);
        if (ambiguous) return;
        const char* value = nullptr;
        const int32_t found = IniGetRawString(m_doc.get(), name.c_str(), key.c_str(), &value);
        if (section == nullptr) {
            ASSERT_EQ(found, 0) << name;
            return;
        }
        const auto expected = m_model.findEntry(*section, key);
        ASSERT_EQ(found, expected.first >= 0 ? 1 : 0) << name << " " << key;
        if (found != 1) return;
        if (!section->sorted || !m_model.repeated(*section, key)) {
            ASSERT_EQ(value, section->entries[static_cast<size_t>(expected.first)].value)
                << name << " " << key;
            return;
        }
        const bool among = std::any_of(
            section->entries.begin(), section->entries.end(),
            [&](const Entry& e) { return m_model.compare(key, e.key) == 0 && e.value == value; });
        ASSERT_TRUE(among) << name << " " << key << " gave " << value;
    }

    // Sections and entries by position, as the registrar walks them.
    void probePositions(const std::string& name) {
        const int32_t sections = IniGetNumSections(m_doc.get());
        ASSERT_EQ(static_cast<size_t>(sections), m_model.m_sections.size());
        for (int probe = 0; probe < 4 && sections > 0; ++probe) {
            const int32_t position =
                static_cast<int32_t>(m_random() % static_cast<unsigned>(sections)) + 1;
            const char* got = nullptr;
            ASSERT_EQ(IniGetSectionName(m_doc.get(), position, &got), 1);
            ASSERT_EQ(got, m_model.m_sections[static_cast<size_t>(position - 1)]->name);
        }
        const char* none = nullptr;
        EXPECT_EQ(IniGetSectionName(m_doc.get(), sections + 1, &none), 0);
        bool ambiguous = false;
        const Section* section = m_model.unambiguousSection(name, &ambiguous);
        if (ambiguous || section == nullptr) return;
        const int32_t count = IniGetNumEntries(m_doc.get(), name.c_str());
        ASSERT_EQ(static_cast<size_t>(count), section->entries.size());
        for (int probe = 0; probe < 4 && count > 0; ++probe) {
            const int32_t position =
                static_cast<int32_t>(m_random() % static_cast<unsigned>(count)) + 1;
            const char* key = nullptr;
            const char* value = nullptr;
            ASSERT_EQ(IniGetEntryName(m_doc.get(), name.c_str(), position, &key), 1);
            ASSERT_EQ(IniGetEntryValue(m_doc.get(), name.c_str(), position, &value), 1);
            const Entry& expected = section->entries[static_cast<size_t>(position - 1)];
            ASSERT_EQ(key, expected.key);
            ASSERT_EQ(value, expected.value);
        }
    }

    // The section a change went to, entry by entry.
    void checkSection(const std::string& name) {
        bool ambiguous = false;
        const Section* section = m_model.unambiguousSection(name, &ambiguous);
        if (ambiguous || section == nullptr) return;
        const int32_t count = IniGetNumEntries(m_doc.get(), name.c_str());
        ASSERT_EQ(static_cast<size_t>(count), section->entries.size())
            << "[" << name << "] step " << m_step;
        for (int32_t position = 1; position <= count; ++position) {
            const char* key = nullptr;
            ASSERT_EQ(IniGetEntryName(m_doc.get(), name.c_str(), position, &key), 1);
            ASSERT_EQ(key, section->entries[static_cast<size_t>(position - 1)].key)
                << "[" << name << "] position " << position << " step " << m_step;
        }
    }

    void checkWhole() {
        for (uint32_t s = 0; s < iniSectionCount(m_doc.get()); ++s) {
            m_sawEntryBlocks = m_sawEntryBlocks ||
                               iniSectionAt(m_doc.get(), s)->entries.blocks != nullptr;
        }
        m_sawSectionBlocks = m_sawSectionBlocks || m_doc->sections.blocks != nullptr;
        const std::string got = ini_test::dump(m_doc.get(), false);
        ASSERT_EQ(firstDifference(got, m_model.dump()), "")
            << describe(m_shape) << ", step " << m_step;
        // The writer walks the same lists.
        std::string expected;
        for (const auto& section : m_model.m_sections) {
            expected += "[" + section->name + "]\r\n";
            for (const Entry& entry : section->entries)
                expected += entry.key + " = \"" + entry.value + "\"\r\n";
            expected += "\r\n";
        }
        ASSERT_EQ(firstDifference(ini_test::written(m_doc.get()), expected), "")
            << describe(m_shape);
    }

    Shape m_shape;
    ini_test::Doc m_doc;
    Model m_model;
    std::mt19937 m_random;
    int m_step = 0;
    bool m_sawEntryBlocks = false;
    bool m_sawSectionBlocks = false;
};

TEST(IniManyChanges, TheDocumentHoldsWhatTheModelHolds) {
    const Shape shapes[] = {
        {true, true, false, false, 1},  {true, false, false, false, 2},
        {true, true, true, true, 3},    {true, false, true, true, 4},
        {false, true, false, false, 5}, {false, false, true, false, 6},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(describe(shape));
        ManyChanges changes(shape);
        changes.run(30000);
        EXPECT_TRUE(changes.tookBlocks());
        if (shape.sorted && shape.unique && !shape.switchCase) changes.checkAgainstMap();
        if (HasFatalFailure()) return;
    }
}

}  // namespace
