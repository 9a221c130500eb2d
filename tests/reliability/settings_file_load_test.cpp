// Many processes, each with several tasks, updating one settings file at once
// through CvksIniMgr for a bounded number of rounds.  Every update is a read,
// a change and a save under the file's lock, so none may be lost: the shared
// counter ends at the number of updates made, and each writer's own entry at
// the number of its own.  Every child must end within its time (a lock that
// is never given back shows as a child that does not), and the file must
// read whole after it.  Next to the updates, the tasks run the GUID and
// number conversions, which must answer the same on every task.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ini_mgr/dialect/ini_mgr_document.h"
#include "ini_mgr/vks_ini_mgr.h"
#include "support/child_process.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"

namespace {

constexpr char k_Settings[] = "/c/zq-rt/system/load.ini";
constexpr int k_Processes = 4;
constexpr int k_Tasks = 3;
constexpr int k_UpdatesPerTask = 25;
// How long the parent waits for all children before it calls it a deadlock.
constexpr int k_DeadlineSeconds = 90;

std::string writerKey(int process, int task) {
    return "P" + std::to_string(process) + "T" + std::to_string(task);
}

uint32_t readNumber(CvksIniMgr& mgr, const char* section, const char* key) {
    char value[32];
    if (mgr.GetValue(section, key, value, sizeof value) != S_OK) return 0;
    return static_cast<uint32_t>(std::stoul(value));
}

// One update: the shared counter and the writer's own count, each one up.
bool update(const std::string& key) {
    CvksIniMgr mgr(k_Settings, false, nullptr, false);
    const uint32_t total = readNumber(mgr, "Load", "Total");
    const uint32_t mine = readNumber(mgr, "Writers", key.c_str());
    mgr.SetValue("Load", "Total", std::to_string(total + 1).c_str(), 0);
    mgr.SetValue("Writers", key.c_str(), std::to_string(mine + 1).c_str(), 0);
    return mgr.Save() == S_OK;
}

// The conversions on a task of their own: a GUID made from the task's
// numbers goes to text and back, and so does a number.
bool conversionsAgree(uint32_t seed) {
    const GUID guid = {seed, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, static_cast<uint8_t>(seed)}};
    WCHAR* text = vksGuidToString(guid);
    if (text == nullptr) return false;
    const GUID back = vksGuidFromString(text);
    vksFree(text);
    WCHAR* number = vksU32ToString(seed);
    if (number == nullptr) return false;
    const uint32_t parsed = vksU32FromString(number);
    vksFree(number);
    return vksDceGuidCompare(guid, back) == 0 && parsed == seed;
}

// A child's work: its tasks update the file and convert, then it exits with
// the number of failures (0 when all went well).
[[noreturn]] void runChild(int process) {
    std::atomic<int> failures{0};
    std::vector<std::thread> tasks;
    for (int t = 0; t < k_Tasks; ++t) {
        tasks.emplace_back([process, t, &failures] {
            const std::string key = writerKey(process, t);
            for (int i = 0; i < k_UpdatesPerTask; ++i) {
                try {
                    if (!update(key)) ++failures;
                } catch (...) {
                    ++failures;
                }
                if (!conversionsAgree(static_cast<uint32_t>(process * 100000 + t * 1000 + i)))
                    ++failures;
            }
        });
    }
    for (auto& task : tasks) task.join();
    _exit(failures.load() > 255 ? 255 : failures.load());
}

// Waits for every child until the deadline; children still running then are
// killed and counted as hung.
int reap(const std::vector<pid_t>& children, int* failed) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(k_DeadlineSeconds);
    int hung = 0;
    for (pid_t child : children) {
        const int status = vks_test::reapBefore(child, deadline);
        if (status == vks_test::k_notEnded) {
            ++hung;
            ++*failed;
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++*failed;
        }
    }
    return hung;
}

TEST(SettingsFileLoad, ProcessesAndTasksLoseNoUpdate) {
    vks_test::TempRoot root;
    {
        CvksIniMgr mgr(k_Settings, false, nullptr, false);
        mgr.SetValue("Load", "Total", "0", 0);
        ASSERT_EQ(mgr.Save(), S_OK);
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int p = 0; p < k_Processes; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) runChild(p);
        children.push_back(child);
    }
    int failed = 0;
    EXPECT_EQ(reap(children, &failed), 0) << "children did not end: a lock was never given back";
    EXPECT_EQ(failed, 0) << "children reported failed saves or conversions";
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const std::string bytes = root.readFile(k_Settings);
    IniMgrSections sections;
    ASSERT_EQ(iniMgrRead(bytes.data(), bytes.size(), sections), S_OK) << bytes;
    constexpr int k_Updates = k_Processes * k_Tasks * k_UpdatesPerTask;
    EXPECT_EQ(sections["Load"]["Total"].value, std::to_string(k_Updates));
    ASSERT_EQ(sections["Writers"].size(), static_cast<size_t>(k_Processes * k_Tasks));
    for (int p = 0; p < k_Processes; ++p) {
        for (int t = 0; t < k_Tasks; ++t) {
            EXPECT_EQ(sections["Writers"][writerKey(p, t)].value, std::to_string(k_UpdatesPerTask))
                << writerKey(p, t);
        }
    }
    printf("settings file load: %d processes x %d tasks, %d updates in %.2f s (%.0f updates/s)\n",
           k_Processes, k_Tasks, k_Updates, seconds, k_Updates / seconds);
}

}  // namespace
