// Several processes, each with several threads, reading and writing the jar
// at once through the exported functions: first identities, offline
// endpoints, cookies and process IDs.  Every update must survive, every
// endpoint must be handed out once, and the jar must read back whole.

#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "jar_text.h"
#include "settings_test_support.h"
#include "support/child_process.h"
#include "support/watchdog.h"
#include "vksutils/vksutils.h"

namespace {

using vks_test::k_Jar;

constexpr int k_ChildProcesses = 3;
constexpr int k_Processes = k_ChildProcesses + 1;  // the test's own too
constexpr int k_Threads = 3;
constexpr int k_Rounds = 6;
// Well below the 200 numbers after which "NextEndpt" wraps, so that any
// number handed out twice is a lost update.
constexpr int k_Allocations = k_Processes * k_Threads * k_Rounds;
static_assert(k_Allocations < 200, "the endpoints must not wrap");

struct Record {
    int32_t endpoint;
    GUID identity;
};

int32_t cookieOf(int process, int thread, int round) {
    return 1 + process * 10000 + thread * 100 + round;
}

std::u16string serverName(int process, int thread) {
    const std::string name = "Srv_" + std::to_string(process) + "_" + std::to_string(thread);
    return std::u16string(name.begin(), name.end());
}

// One thread's rounds.  Answers 0, or the number of the step that failed.
int runRounds(int process, int thread, std::vector<Record>& records) {
    const std::u16string server = serverName(process, thread);
    for (int round = 0; round < k_Rounds; ++round) {
        Record record = {};
        if (vksGetServerIdentity(&record.identity) != S_OK) return 1;
        WCHAR* endpoint = nullptr;
        if (vksGetClientSettings(3, 0, 1, u"Demo", nullptr, nullptr, &endpoint, nullptr, nullptr) !=
            S_OK) {
            return 2;
        }
        record.endpoint = vksI32FromString(endpoint);
        vksFree(endpoint);
        if (vksSetServerCookie(cookieOf(process, thread, round)) != S_OK) return 3;
        // The storage's settings file too, so that the server's and the
        // client's calls hold the same two locks: were either taken in the
        // other order, the two would wait for each other.
        int32_t cookie = -1;
        if (vksGetServerSettings(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &cookie, nullptr, nullptr, 1, u"Demo") != S_OK ||
            cookie <= 0) {
            return 4;
        }
        if (vksAddSvrProcessIDToJar(server.c_str(), round) != S_OK) return 5;
        records.push_back(record);
    }
    return 0;
}

// The threads of one process, started together.  Answers 0 or the first
// failing step.
int runProcess(int process, std::vector<Record>& records) {
    std::vector<std::vector<Record>> perThread(k_Threads);
    std::vector<int> failures(k_Threads, 0);
    vks_test::runTogether(k_Threads,
                          [&](int t) { failures[t] = runRounds(process, t, perThread[t]); });
    for (int t = 0; t < k_Threads; ++t) {
        if (failures[t] != 0) return failures[t];
        records.insert(records.end(), perThread[t].begin(), perThread[t].end());
    }
    return 0;
}

bool same(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof a) == 0; }

class JarSharing : public vks_test::SettingsFiles {};

TEST_F(JarSharing, ProcessesAndThreadsLoseNoUpdate) {
    vks_test::Watchdog watchdog(100);
    vks_test::Pipe gate;
    vks_test::Pipe results;
    ASSERT_TRUE(gate.valid() && results.valid());

    // Every child is forked before any thread starts.
    std::vector<pid_t> children;
    for (int p = 1; p <= k_ChildProcesses; ++p) {
        children.push_back(vks_test::runChild([&, p]() -> int {
            gate.closeWrite();
            results.closeRead();
            if (gate.readByte()) return 90;  // the gate opens by closing
            std::vector<Record> records;
            const int failed = runProcess(p, records);
            if (failed != 0) return failed;
            return results.writeAll(records.data(), records.size() * sizeof(Record)) ? 0 : 91;
        }));
        ASSERT_GT(children.back(), 0);
    }
    results.closeWrite();
    gate.closeWrite();

    std::vector<Record> records;
    const int failed = runProcess(0, records);
    const std::string bytes = results.readToEnd();
    for (pid_t child : children)
        EXPECT_EQ(vks_test::exitCodeWithin(child, vks_test::k_testBoundMs), 0) << "child " << child;
    ASSERT_EQ(failed, 0) << "the test's own threads";
    ASSERT_EQ(bytes.size() % sizeof(Record), 0u);
    const size_t childRecords = bytes.size() / sizeof(Record);
    records.resize(records.size() + childRecords);
    memcpy(records.data() + records.size() - childRecords, bytes.data(), bytes.size());
    ASSERT_EQ(records.size(), static_cast<size_t>(k_Allocations));

    // One identity for all, the jar's; every endpoint once, in turn.
    GUID identity = {};
    ASSERT_EQ(vksGetServerIdentity(&identity), S_OK);
    std::set<int32_t> endpoints;
    for (const Record& record : records) {
        EXPECT_TRUE(same(record.identity, identity));
        endpoints.insert(record.endpoint);
    }
    EXPECT_EQ(endpoints.size(), static_cast<size_t>(k_Allocations));
    EXPECT_EQ(*endpoints.begin(), 61901);
    EXPECT_EQ(*endpoints.rbegin(), 61901 + k_Allocations - 1);

    // The jar reads back whole, with every server's last ID and a cookie
    // that someone set.
    vks_test::JarSections jar;
    const std::string text = read(k_Jar);
    ASSERT_TRUE(vks_test::parseJar(text, jar)) << text;
    EXPECT_EQ(
        jar["OfflineStorageSection"],
        (std::map<std::string, std::string>{{"NextEndpt", std::to_string(61901 + k_Allocations)}}));
    WCHAR* identityText = vksGuidToString(identity);
    EXPECT_EQ(jar["ServerSection"]["ServerIdentity"],
              vks_test::narrow(vks_test::take(identityText)));
    std::set<std::string> cookies;
    for (int p = 0; p < k_Processes; ++p) {
        for (int t = 0; t < k_Threads; ++t) {
            for (int r = 0; r < k_Rounds; ++r) cookies.insert(std::to_string(cookieOf(p, t, r)));
            const std::u16string server = serverName(p, t);
            EXPECT_EQ(jar[vks_test::narrow(server)],
                      (std::map<std::string, std::string>{
                          {"ServerProcessID", std::to_string(k_Rounds - 1)}}));
        }
    }
    EXPECT_EQ(cookies.count(jar["CookieSection"]["LastServerCookie"]), 1u);
    EXPECT_EQ(jar.size(), 3u + k_Processes * k_Threads) << "three sections besides the servers'";

    // No temporary or damaged copies are left behind.
    EXPECT_EQ(systemFiles(), (std::vector<std::string>{"Demo.ini", "vksjar.ini"}));
}

}  // namespace
