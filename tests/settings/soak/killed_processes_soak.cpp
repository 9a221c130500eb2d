// The soak of `make soak`: 8 processes of 4 threads each call the settings
// functions in rounds (identity, cookie, process ID, server settings and,
// while the 200 numbers last, the endpoint of a new offline storage), while
// the test kills one of them at a random moment, again and again, and starts
// another in its place.  Bounded in rounds, kills and time.  Every call of a
// process that is not killed answers, and answers S_OK; there is one
// identity; no two storages are handed one endpoint; the jar reads back
// whole; and once the killed writers' temporary files are reclaimed, no
// temporary or ".bad" file is left.  A call that never answers ends its
// process by its alarm, which the test tells from its own kills.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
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

constexpr int k_Processes = 8;
constexpr int k_Threads = 4;
constexpr int k_Rounds = 40;
constexpr int k_MaxKills = 100;
// The kills stop, and so do the rounds, after this long; every process has
// its alarm for a call that never answers.
constexpr auto k_Duration = std::chrono::seconds(20);
constexpr unsigned k_ProcessAlarmSeconds = 150;
constexpr unsigned k_TestWatchdogSeconds = 500;
// Endpoints wrap after 200 allocations, and a wrapped one is handed out
// again by design: the killed calls' allocations count too, so at most this
// many are ever started.
constexpr int k_Endpoints = 190;
constexpr int32_t k_FirstEndpoint = 61901;

enum RecordKind : int32_t { k_Identity, k_Endpoint, k_Failure };

// What a thread sends the test after each call that counts; shorter than a
// pipe's atomic write, so the threads' records never mix.
struct Record {
    int32_t kind;
    int32_t step;  // of a failure
    int32_t endpoint;
    GUID identity;
};

// Shared by the test and every process it forks.
struct Shared {
    std::atomic<int> endpointTickets;
    std::atomic<bool> stop;
};

std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

bool send(int fd, const Record& record) {
    return write(fd, &record, sizeof record) == static_cast<ssize_t>(sizeof record);
}

// One thread's rounds; a failing call sends its step and ends them.
void runRounds(Shared& shared, int fd, int slot, int life, int thread) {
    const std::u16string server =
        wide("Soak_" + std::to_string(slot) + "_" + std::to_string(thread));
    for (int round = 0; round < k_Rounds && !shared.stop.load(); ++round) {
        Record record = {};
        int step = 0;
        if (vksGetServerIdentity(&record.identity) != S_OK) {
            step = 1;
        } else if (!send(fd, {k_Identity, 0, 0, record.identity})) {
            return;
        } else if (vksSetServerCookie(1 + slot * 1000000 + life * 1000 + round) != S_OK) {
            step = 2;
        } else if (vksAddSvrProcessIDToJar(server.c_str(), round) != S_OK) {
            step = 3;
        } else {
            int32_t cookie = -1;
            if (vksGetServerSettings(3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, &cookie, nullptr, nullptr, 1, u"Demo") != S_OK ||
                cookie <= 0) {
                step = 4;
            }
        }
        if (step == 0 && (round + thread) % 4 == 0 &&
            shared.endpointTickets.fetch_add(1) < k_Endpoints) {
            const std::u16string storage =
                wide("Store_" + std::to_string(slot) + "_" + std::to_string(life) + "_" +
                     std::to_string(thread) + "_" + std::to_string(round));
            WCHAR* endpoint = nullptr;
            if (vksGetClientSettings(3, 0, 1, storage.c_str(), nullptr, nullptr, &endpoint, nullptr,
                                     nullptr) != S_OK) {
                step = 5;
            } else {
                record.endpoint = vksI32FromString(endpoint);
                vksFree(endpoint);
                if (!send(fd, {k_Endpoint, 0, record.endpoint, {}})) return;
            }
        }
        if (step != 0) {
            send(fd, {k_Failure, step, 0, {}});
            return;
        }
    }
}

int runProcess(Shared& shared, int fd, int slot, int life) {
    alarm(k_ProcessAlarmSeconds);
    vks_test::runTogether(k_Threads, [&](int t) { runRounds(shared, fd, slot, life, t); });
    return 0;
}

class KilledProcessesSoak : public vks_test::SettingsFiles {
protected:
    KilledProcessesSoak() {
        void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        m_shared = memory == MAP_FAILED ? nullptr : new (memory) Shared{{0}, {false}};
    }
    ~KilledProcessesSoak() override {
        if (m_shared != nullptr) munmap(m_shared, sizeof(Shared));
    }

    // The names in the system directory that a save in progress or a copy
    // of a damaged file would leave.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        for (const std::string& name : systemFiles()) {
            const bool temporary = name.rfind("ini$$", 0) == 0;
            const bool bad = name.size() > 4 && name.compare(name.size() - 4, 4, ".bad") == 0;
            if (temporary || bad) found.push_back(name);
        }
        return found;
    }

    Shared* m_shared = nullptr;
};

TEST_F(KilledProcessesSoak, EveryCallAnswersAndNothingIsLostOrHandedOutTwice) {
    ASSERT_NE(m_shared, nullptr);
    vks_test::Watchdog watchdog(k_TestWatchdogSeconds);
    vks_test::Pipe results;
    ASSERT_TRUE(results.valid());
    // VKS_SOAK_SEED repeats a run.
    const char* seedText = getenv("VKS_SOAK_SEED");
    const unsigned seed = seedText != nullptr
                              ? static_cast<unsigned>(strtoul(seedText, nullptr, 10))
                              : static_cast<unsigned>(time(nullptr));
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));

    std::vector<pid_t> workers(k_Processes, -1);
    std::vector<int> lives(k_Processes, 0);
    auto start = [&](int slot) {
        const int life = lives[slot]++;
        workers[slot] = vks_test::runChild([&, slot, life]() -> int {
            results.closeRead();
            return runProcess(*m_shared, results.writeEnd(), slot, life);
        });
    };
    for (int slot = 0; slot < k_Processes; ++slot) start(slot);

    std::vector<Record> records;
    // Takes in the records that come within the given time.
    auto drain = [&](int milliseconds) {
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(milliseconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            struct pollfd ready = {results.readEnd(), POLLIN, 0};
            if (poll(&ready, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0) != 1 ||
                (ready.revents & POLLIN) == 0) {
                return;
            }
            Record record;
            if (::read(results.readEnd(), &record, sizeof record) !=
                static_cast<ssize_t>(sizeof record)) {
                return;
            }
            records.push_back(record);
        }
    };

    // Kills at random moments; a worker that ends by itself is not
    // replaced, one that is killed is.
    int kills = 0;
    int ended = 0;
    int hung = 0;
    const auto deadline = std::chrono::steady_clock::now() + k_Duration;
    std::uniform_int_distribution<int> pause(10, 100);
    std::uniform_int_distribution<int> victim(0, k_Processes - 1);
    auto settle = [&](int slot, int status) {
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) ++hung;
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "worker " << slot << " status " << status;
        workers[slot] = -1;
    };
    // Whether the worker has ended by itself, without waiting for it.
    auto reap = [&](int slot) {
        int status = 0;
        if (waitpid(workers[slot], &status, WNOHANG) != workers[slot]) return false;
        settle(slot, status);
        return true;
    };
    while (ended < k_Processes && std::chrono::steady_clock::now() < deadline) {
        drain(pause(random));
        for (int slot = 0; slot < k_Processes; ++slot) {
            if (workers[slot] > 0 && reap(slot)) ++ended;
        }
        const int slot = victim(random);
        if (kills < k_MaxKills && workers[slot] > 0) {
            settle(slot, vks_test::killAndReap(workers[slot]));
            ++kills;
            start(slot);
        }
    }
    m_shared->stop = true;
    for (int slot = 0; slot < k_Processes; ++slot) {
        while (workers[slot] > 0 && !reap(slot)) drain(10);
    }
    results.closeWrite();
    drain(0);

    EXPECT_EQ(hung, 0) << "calls that never answered";
    std::set<int32_t> endpoints;
    std::vector<GUID> identities;
    int failures = 0;
    for (const Record& record : records) {
        if (record.kind == k_Failure) {
            ++failures;
            ADD_FAILURE() << "a call failed at step " << record.step;
        } else if (record.kind == k_Identity) {
            identities.push_back(record.identity);
        } else {
            EXPECT_TRUE(endpoints.insert(record.endpoint).second)
                << "endpoint " << record.endpoint << " handed out twice";
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(kills, 0);
    ASSERT_FALSE(identities.empty());

    // The killed writers' temporary files are reclaimed by the saves that
    // meet them; one save of each file kind reclaims what is left.
    GUID identity = {};
    ASSERT_EQ(vksGetServerIdentity(&identity), S_OK);
    for (const GUID& seen : identities) EXPECT_EQ(memcmp(&seen, &identity, sizeof identity), 0);
    const size_t leftBehind = leftovers().size();
    for (int i = 0; i < 8 && !leftovers().empty(); ++i) ASSERT_EQ(vksSetServerCookie(-1 - i), S_OK);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});

    vks_test::JarSections jar;
    const std::string text = read(k_Jar);
    ASSERT_TRUE(vks_test::parseJar(text, jar)) << text;
    const int32_t next = atoi(jar["OfflineStorageSection"]["NextEndpt"].c_str());
    EXPECT_LE(next - k_FirstEndpoint, m_shared->endpointTickets.load());
    if (!endpoints.empty()) {
        EXPECT_GE(*endpoints.begin(), k_FirstEndpoint);
        EXPECT_LT(*endpoints.rbegin(), next);
    }
    for (int slot = 0; slot < k_Processes; ++slot) {
        for (int thread = 0; thread < k_Threads; ++thread) {
            const std::string server = "Soak_" + std::to_string(slot) + "_" +
                                       std::to_string(thread);
            EXPECT_EQ(jar.count(server), 1u) << server;
        }
    }
    std::cout << "soak: " << records.size() << " answers, " << endpoints.size() << " endpoints, "
              << kills << " kills, " << leftBehind
              << " temporary files left by killed writers, seed " << seed << "\n";
}

}  // namespace
