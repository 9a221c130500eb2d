// Compacting a document after sets: every answer stays, the texts the sets
// made leave their own heap blocks, the lists their spare room.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "ini/ini.h"
#include "ini_test_util.h"
#include "support/allocation_fault.h"

namespace {

using ini_test::Doc;
using ini_test::dump;
using ini_test::newDoc;
using ini_test::written;

void setMany(IniHandle* handle) {
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        IniSetString(handle, ("s" + std::to_string(i % 3)).c_str(), ("key" + n).c_str(),
                     ("value " + n).c_str());
    }
    IniSetString(handle, "s1", "key7", "replaced");
    IniSetString(handle, "s2", " padded ", "  spaced  ");
    IniSetString(handle, "s2", "empty", "");
}

struct CompactCase {
    const char* name;
    int32_t sorted;
    std::function<void(IniHandle*)> build;
};

void PrintTo(const CompactCase& row, std::ostream* out) { *out << row.name; }

const CompactCase k_Cases[] = {
    {"sets", 0, setMany},
    {"sortedSets", 1, setMany},
    {"readThenSets", 1,
     [](IniHandle* h) {
         ini_test::readBytes(h, "[s1]\nkey1 = read\nz Line0001 = ab\nz Line0002 = cd\n[t]\nx=1\n");
         setMany(h);
     }},
    // A numbered run that sets made is joined by the next read: the first
    // piece keeps its own block for the key, the joined value lies apart.
    {"setRunJoinedByRead", 0,
     [](IniHandle* h) {
         IniSetString(h, "r", "z Line0001", "first half,");
         IniSetString(h, "r", "z Line0002", " second half");
         ini_test::readBytes(h, "[u]\ny=2\n");
         setMany(h);
     }},
};

class IniCompactKeeps : public ::testing::TestWithParam<CompactCase> {};

TEST_P(IniCompactKeeps, EveryAnswerAndMovesSetTextsOutOfTheirBlocks) {
    Doc doc = newDoc(GetParam().sorted);
    GetParam().build(doc.get());
    const std::string entries = dump(doc.get());
    const std::string file = written(doc.get());

    IniCompact(doc.get());

    EXPECT_EQ(dump(doc.get()), entries);
    EXPECT_EQ(written(doc.get()), file);
    for (uint32_t s = 0; s < iniSectionCount(doc.get()); ++s) {
        const IniSection* section = iniSectionAt(doc.get(), s);
        EXPECT_EQ(ListMemBlockCapacity(&section->entries), iniEntryCount(section)) << section->name;
        for (uint32_t e = 0; e < iniEntryCount(section); ++e) {
            EXPECT_EQ(iniEntryAt(section, e)->ownsText, 0u) << section->name << " " << e;
        }
    }
    const char* value = nullptr;
    ASSERT_EQ(IniGetString(doc.get(), "s1", "key7", &value), 1);
    EXPECT_STREQ(value, "replaced");
    if (IniSectionExists(doc.get(), "r")) {
        ASSERT_EQ(IniGetString(doc.get(), "r", "z", &value), 1);
        EXPECT_STREQ(value, "first half,second half");
    }

    // The document goes on changing as before: a compacted entry replaced,
    // removed and set anew, and compacted again.
    IniSetString(doc.get(), "s1", "key7", "again");
    IniSetString(doc.get(), "s0", "key0", "changed");
    IniCompact(doc.get());
    ASSERT_EQ(IniGetString(doc.get(), "s1", "key7", &value), 1);
    EXPECT_STREQ(value, "again");
    ASSERT_EQ(IniGetString(doc.get(), "s0", "key0", &value), 1);
    EXPECT_STREQ(value, "changed");
}

INSTANTIATE_TEST_SUITE_P(Documents, IniCompactKeeps, ::testing::ValuesIn(k_Cases),
                         [](const ::testing::TestParamInfo<CompactCase>& info) {
                             return std::string(info.param.name);
                         });

// Refused allocations stop the compaction where it is; the document answers
// as before.
TEST(IniCompactOnAnExhaustedHeap, KeepsEveryAnswer) {
    for (uint32_t k = 1; k <= 8; ++k) {
        Doc doc = newDoc(1);
        setMany(doc.get());
        const std::string entries = dump(doc.get());
        {
            vks_test::AllocationFault fault(k, vks_test::AllocationFault::k_FromThat);
            IniCompact(doc.get());
        }
        EXPECT_EQ(dump(doc.get()), entries) << "from allocation " << k;
    }
}

}  // namespace
