// The changes that give a long list blocks, split a full block or make a list
// flat again, with each of their allocations refused in turn, and with every
// allocation from one on refused.  Each answers IniErrNoMemory with the
// document as it was, or runs through to the document an unhindered run
// gives: where memory is only wanted for speed, a list that cannot take
// blocks stays flat and one that cannot be made flat is sorted where it is.

#include <gtest/gtest.h>
#include <stdio.h>

#include <functional>
#include <string>

#include "ini/ini.h"
#include "ini/document/ini_lookup.h"
#include "ini_test_util.h"
#include "support/allocation_fault.h"

namespace {

using ini_test::dump;
using ini_test::newDoc;
using vks_test::AllocationFault;

constexpr int k_LongSection = 600;    // entries: past what a flat list changes in place
constexpr int k_ManySections = 1500;  // sections: the same for the section list

std::string numbered(const char* stem, int number) {
    char text[32];
    snprintf(text, sizeof text, "%s%04d", stem, number);
    return text;
}

// A sorted document read from text: one long section and many short ones.
ini_test::Doc readDocument() {
    std::string text = "[big]\n";
    for (int i = 0; i < k_LongSection; ++i) text += numbered("key", i * 2) + " = v\n";
    for (int i = 0; i < k_ManySections; ++i) text += "[" + numbered("s", i * 2) + "]\nk = v\n";
    ini_test::Doc doc = newDoc(1);
    if (ini_test::readBytes(doc.get(), text) != 0)
        throw std::runtime_error("the document did not read");
    return doc;
}

const IniList* bigEntries(const IniHandle* doc) { return &iniFindSection(doc, "big")->entries; }

// Sets keys just behind key0100 until a block splits and spends the spare
// block: the next set must find memory for a new spare before it changes
// anything.
void spendTheSpare(IniHandle* doc) {
    for (int i = 0; i < 2000; ++i) {
        IniSetRawString(doc, "big", numbered("key0100_", i).c_str(), "w");
        const IniBlocks* blocks = bigEntries(doc)->blocks;
        if (blocks != nullptr && blocks->spare == nullptr) return;
    }
    throw std::runtime_error("no block split");
}

struct Change {
    const char* what;
    std::function<void(IniHandle*)> prepare;
    std::function<int32_t(IniHandle*)> change;
    int32_t success;  // what the change answers when it runs through
};

const Change k_Changes[] = {
    {"a set into a long flat section", [](IniHandle*) {},
     [](IniHandle* doc) { return IniSetRawString(doc, "big", "key0301", "new"); }, 1},
    {"a removal from a long flat section", [](IniHandle*) {},
     [](IniHandle* doc) { return IniRemoveEntry(doc, "big", "key0300"); }, 1},
    {"a new section in a long flat section list", [](IniHandle*) {},
     [](IniHandle* doc) { return IniSetRawString(doc, "s1001", "k", "new"); }, 1},
    {"a set into a block with the spare spent", spendTheSpare,
     [](IniHandle* doc) { return IniSetRawString(doc, "big", "key0100_", "new"); }, 1},
    {"a set over a key with the spare spent", spendTheSpare,
     [](IniHandle* doc) { return IniSetRawString(doc, "big", "key0100_0003", "new"); }, 1},
    {"sorting a blocked section that is out of order",
     [](IniHandle* doc) {
         IniSetRawString(doc, "big", "Key0501", "upper");
         IniSetCaseSensitive(doc, 1);
     },
     [](IniHandle* doc) {
         IniSortAll(doc);
         return 0;
     },
     0},
};

TEST(IniBlocksOnAnExhaustedHeap, EveryChangeFailsCleanlyOrRunsThrough) {
    for (const Change& change : k_Changes) {
        SCOPED_TRACE(change.what);
        ini_test::Doc reference = readDocument();
        change.prepare(reference.get());
        const std::string before = dump(reference.get());
        ASSERT_EQ(change.change(reference.get()), change.success);
        const std::string after = dump(reference.get());
        ASSERT_NE(before, after);

        for (AllocationFault::Mode mode :
             {AllocationFault::k_OnlyThat, AllocationFault::k_FromThat}) {
            for (uint32_t k = 1;; ++k) {
                ini_test::Doc doc = readDocument();
                change.prepare(doc.get());
                int32_t result;
                bool struck;
                {
                    AllocationFault fault(k, mode);
                    result = change.change(doc.get());
                    struck = fault.struck();
                }
                const std::string got = dump(doc.get());
                if (result == IniErrNoMemory) {
                    EXPECT_TRUE(struck) << "allocation " << k;
                    EXPECT_EQ(got, before) << "allocation " << k << " mode " << mode;
                } else {
                    EXPECT_EQ(result, change.success) << "allocation " << k << " mode " << mode;
                    EXPECT_EQ(got, after) << "allocation " << k << " mode " << mode;
                }
                if (!struck || HasFailure()) break;
            }
        }
        // The sets of the document still see everything afterwards.
        EXPECT_EQ(IniEntryExists(reference.get(), "big", "key0000"), 1);
    }
}

}  // namespace
