// The INI manager on an exhausted heap: each allocation of an opening, a
// change or a save fails in turn.  An opening that runs out raises
// std::bad_alloc (or the error of a lock that could not be opened) and holds
// no lock; a change that runs out leaves the
// document as it was; a save that runs out answers E_FAIL and leaves the
// file as it was, with no temporary file, and the next save writes it.

#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "ini_mgr/vks_ini_mgr.h"
#include "support/allocation_fault.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::AllocationFault;

constexpr char k_Settings[] = "/c/zq-rt/system/zul.ini";
const char k_Old[] =
    "[A]\nk = \"old\"\n[S]\nServer = \"host:1\"\nTextLine0001 = ab\nTextLine0002 = cd\n";

// Everything the manager answers about the sections it is asked for.
std::string answers(CvksIniMgr& mgr) {
    std::string out;
    char key[64];
    char value[64];
    for (const char* section : {"A", "S", "New"}) {
        out += std::string("[") + section + "]" +
               (mgr.SectionExists(section) == S_OK ? "" : " absent") + "\n";
        for (int32_t i = 1; mgr.GetEntryName(section, i, key, sizeof key) == S_OK; ++i) {
            mgr.GetValue(section, key, value, sizeof value);
            out += std::string(key) + "=" + value + "\n";
        }
    }
    return out;
}

class IniMgrHeap : public testing::Test {
protected:
    void SetUp() override { m_root.writeFile(k_Settings, k_Old); }
    vks_test::TempRoot m_root;
};

TEST_F(IniMgrHeap, AnOpeningThatRunsOutGivesItsLockBack) {
    std::string expected;
    {
        CvksIniMgr mgr(k_Settings, false, nullptr, false);
        expected = answers(mgr);
    }
    uint32_t k = 1;
    for (;; ++k) {
        AllocationFault fault(k);
        std::unique_ptr<CvksIniMgr> mgr;
        try {
            mgr.reset(new CvksIniMgr(k_Settings, false, nullptr, false));
        } catch (const std::bad_alloc&) {
        } catch (const zq::vyn::exception::Exception&) {
            // The lock's semaphore could not be opened for want of memory.
        }
        fault.pause();
        if (!fault.struck()) {
            ASSERT_TRUE(mgr);
            EXPECT_EQ(answers(*mgr), expected);
            break;
        }
        EXPECT_FALSE(mgr) << "allocation " << k;
        // The lock is free again: a manager of the same path opens at once
        // (a lock still held would hang here until the test's time ran out).
        CvksIniMgr again(k_Settings, false, nullptr, false);
        EXPECT_EQ(answers(again), expected) << "allocation " << k;
    }
    EXPECT_EQ(m_root.readFile(k_Settings), k_Old);
    EXPECT_GE(k, 3u);
    printf("CvksIniMgr opening: %u allocation points\n", k - 1);
}

TEST_F(IniMgrHeap, AChangeThatRunsOutLeavesTheDocumentAsItWas) {
    const struct {
        const char* section;
        const char* key;
        int32_t quoted;
    } changes[] = {
        {"New", "k", 1},    // a new section
        {"S", "Added", 0},  // a new key
        {"A", "k", 0},      // a value replaced
    };
    for (const auto& change : changes) {
        const std::string value(300, 'v');
        uint32_t k = 1;
        for (;; ++k) {
            CvksIniMgr mgr(k_Settings, false, nullptr, false);
            const std::string before = answers(mgr);
            HRESULT hr = E_FAIL;
            bool raised = false;
            {
                AllocationFault fault(k);
                try {
                    hr = mgr.SetValue(change.section, change.key, value.c_str(), change.quoted);
                } catch (const std::bad_alloc&) {
                    raised = true;
                }
                fault.pause();
                if (!fault.struck()) {
                    EXPECT_EQ(hr, S_OK);
                    break;
                }
            }
            EXPECT_TRUE(raised || hr == E_OUTOFMEMORY) << change.key << ", allocation " << k;
            EXPECT_EQ(answers(mgr), before) << change.key << ", allocation " << k;
            // Saving what is left writes the old document's content.
            EXPECT_EQ(mgr.Save(), S_OK);
        }
        EXPECT_GE(k, 2u) << change.key;
        printf("CvksIniMgr::SetValue %s.%s: %u allocation points\n", change.section, change.key,
               k - 1);
    }
}

TEST_F(IniMgrHeap, ASaveThatRunsOutLeavesTheFileAndTheNextSaveWritesIt) {
    std::string saved;
    uint32_t k = 1;
    for (;; ++k) {
        m_root.writeFile(k_Settings, k_Old);
        CvksIniMgr mgr(k_Settings, false, nullptr, false);
        ASSERT_EQ(mgr.SetValue("S", "Server", "host:2", 1), S_OK);
        HRESULT hr;
        {
            AllocationFault fault(k);
            hr = mgr.Save();
            fault.pause();
            if (!fault.struck()) {
                ASSERT_EQ(hr, S_OK);
                saved = m_root.readFile(k_Settings);
                break;
            }
        }
        EXPECT_EQ(hr, E_FAIL) << "allocation " << k;
        EXPECT_EQ(m_root.readFile(k_Settings), k_Old) << "allocation " << k;
        EXPECT_EQ(m_root.listing(), std::vector<std::string>{"zul.ini"}) << "allocation " << k;
        EXPECT_EQ(mgr.Save(), S_OK) << "allocation " << k;
        EXPECT_NE(m_root.readFile(k_Settings), k_Old) << "allocation " << k;
    }
    EXPECT_NE(saved.find("Server = \"host:2\""), std::string::npos) << saved;
    EXPECT_GE(k, 2u);
    printf("CvksIniMgr::Save: %u allocation points\n", k - 1);
}

}  // namespace
