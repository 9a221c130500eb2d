// The INI library with one allocation refused at a time (the k-th fails, the
// later ones succeed again), which walks the paths that recover from a single
// failure rather than those of a heap that stays empty.  Every operation
// answers IniErrNoMemory with nothing changed -- the document, the file, the
// caller's pointer -- or runs through as it does on a full heap.

#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <functional>
#include <string>

#include "ini/ini.h"
#include "ini_test_util.h"
#include "support/allocation_fault.h"
#include "support/temp_root.h"

namespace {

using ini_test::dump;
using ini_test::newDoc;
using ini_test::written;
using vks_test::AllocationFault;

constexpr char k_Path[] = "/c/zq-rt/system/vks.vkr";

std::string sampleBytes() {
    std::string bytes = ini_test::fixture("runs.ini") + ini_test::fixture("grammar.ini");
    for (int i = 0; i < 12; ++i) {
        bytes += "[s" + std::to_string(i) + "]\nk = \"v\\t" + std::to_string(i) +
                 "\"\nz Line0001=a\nz Line0002=b\n";
    }
    return bytes;
}

// Runs operation with the k-th allocation refused, for k = 1, 2, ... until it
// runs through; prepare runs before each, on a full heap, and check(struck,
// result, k) judges each run.  Answers the number of allocation points.
uint32_t eachAllocationOnce(
    const std::function<int32_t()>& operation,
    const std::function<void(bool, int32_t, uint32_t)>& check,
    const std::function<void()>& prepare = [] {}) {
    for (uint32_t k = 1;; ++k) {
        prepare();
        int32_t result;
        bool struck;
        {
            AllocationFault fault(k);
            result = operation();
            struck = fault.struck();
        }
        check(struck, result, k);
        if (!struck) return k - 1;
    }
}

TEST(IniOnAnExhaustedHeap, EachAllocationRefusedOnce) {
    vks_test::TempRoot root;
    const std::string bytes = sampleBytes();
    root.writeFile(k_Path, bytes);
    for (int32_t sorted : {0, 1}) {
        auto whole = newDoc(sorted);
        ASSERT_EQ(IniReadFile(whole.get(), k_Path), 0);
        const std::string wholeDump = dump(whole.get());
        const std::string wholeText = written(whole.get());

        // Reading: the whole document, or IniErrNoMemory.
        ini_test::Doc doc(nullptr, IniDispose);
        const uint32_t reads = eachAllocationOnce(
            [&] { return IniReadFile(doc.get(), k_Path); },
            [&](bool struck, int32_t result, uint32_t k) {
                if (result == 0) {
                    EXPECT_EQ(dump(doc.get()), wholeDump) << "read, allocation " << k;
                } else {
                    EXPECT_TRUE(struck);
                    EXPECT_EQ(result, IniErrNoMemory) << "read, allocation " << k;
                }
            },
            [&] { doc = newDoc(sorted); });

        // Writing to a sink: the same text, or IniErrNoMemory.
        std::string text;
        const uint32_t writes = eachAllocationOnce(
            [&] { return IniWrite(whole.get(), ini_test::appendLine, &text); },
            [&](bool, int32_t result, uint32_t k) {
                if (result == 0) {
                    EXPECT_EQ(text, wholeText) << "write, allocation " << k;
                } else {
                    EXPECT_EQ(result, IniErrNoMemory) << "write, allocation " << k;
                }
                EXPECT_EQ(dump(whole.get()), wholeDump);
            },
            [&] {
                // The sink itself must not allocate while the heap is short.
                text.clear();
                text.reserve(2 * wholeText.size());
            });

        // A copy of a value: the copy, or IniErrNoMemory and no pointer.
        char* copy = reinterpret_cast<char*>(&text);
        const uint32_t copies = eachAllocationOnce(
            [&] { return IniGetStringCopy(whole.get(), "s3", "k", &copy); },
            [&](bool, int32_t result, uint32_t k) {
                if (result == 1) {
                    EXPECT_STREQ(copy, "v\t3") << "copy, allocation " << k;
                    free(copy);
                } else {
                    EXPECT_EQ(result, IniErrNoMemory) << "copy, allocation " << k;
                    EXPECT_EQ(copy, nullptr) << "copy, allocation " << k;
                }
                copy = reinterpret_cast<char*>(&text);
            });

        // A set that escapes, into a new section and over an existing key.
        uint32_t sets = 0;
        for (const char* section : {"fresh", "s5"}) {
            const std::string before = dump(whole.get());
            sets += eachAllocationOnce(
                [&] { return IniSetString(whole.get(), section, "k", "tab\there \"q\""); },
                [&](bool, int32_t result, uint32_t k) {
                    if (result == 1) {
                        const char* value = nullptr;
                        EXPECT_EQ(IniGetString(whole.get(), section, "k", &value), 1);
                        EXPECT_STREQ(value, "tab\there \"q\"");
                    } else {
                        EXPECT_EQ(result, IniErrNoMemory) << section << ", allocation " << k;
                        EXPECT_EQ(dump(whole.get()), before) << section << ", allocation " << k;
                    }
                });
        }

        // Saving over the file: the new bytes, or IniErrNoMemory with the old
        // ones; never a temporary file left.
        uint32_t saves = 0;
        for (int32_t useTemporaryFile : {1, 0}) {
            IniSetOutputOptions(whole.get(), 80, '\0', 0, useTemporaryFile);
            saves += eachAllocationOnce(
                [&] { return IniWriteFile(whole.get(), k_Path); },
                [&](bool struck, int32_t result, uint32_t k) {
                    if (!struck) {
                        EXPECT_EQ(result, 0);
                    }
                    if (result == 0) {
                        EXPECT_NE(root.readFile(k_Path), bytes) << "save, allocation " << k;
                    } else {
                        EXPECT_EQ(result, IniErrNoMemory) << "save, allocation " << k;
                        EXPECT_EQ(root.readFile(k_Path), bytes) << "save, allocation " << k;
                    }
                    EXPECT_TRUE(root.temporaryFiles().empty()) << "save, allocation " << k;
                },
                [&] { root.writeFile(k_Path, bytes); });
        }
        root.writeFile(k_Path, bytes);
        printf(
            "INI library, sorted %d: allocation points read %u, write %u, copy %u, set %u, save "
            "%u\n",
            static_cast<int>(sorted), reads, writes, copies, sets, saves);
    }
}

}  // namespace
