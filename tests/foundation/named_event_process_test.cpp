// Named locks shared by processes: a holder that is killed does not wedge
// the others, a live holder is never taken over, a waiter whose lock file is
// removed does not come in beside the one who made it again, and processes
// that take and give the lock in turn keep out of each other, also while
// some of them are killed at any moment.

#include <signal.h>
#include <sched.h>
#include <time.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/osdep/named_event.h"
#include "support/child_process.h"
#include "support/lock_files.h"
#include "support/temp_root.h"
#include "thread_test_support.h"
#include "zqrt/zqrt_named_sem.h"

namespace {

using vks_test::ChildProcess;
using vks_test::k_bound;
using zq::vyn::osdep::NamedEvent;

constexpr bool k_automatic = false;
constexpr bool k_set = true;

const WCHAR k_lockName[] = u"CZQ-RTSYSTEMZULINI";
const char k_narrowLockName[] = "CZQ-RTSYSTEMZULINI";  // the same, as the stand-in sees it

// How long a test gives a woken waiter to come in where it must not.
constexpr int k_comeInMs = 300;

// Memory shared with the children, zeroed, and unmapped afterwards.
template <typename T>
class SharedMemory {
public:
    SharedMemory() {
        void* memory =
            mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        m_value = memory == MAP_FAILED ? nullptr : new (memory) T();
    }
    ~SharedMemory() {
        if (m_value != nullptr) munmap(m_value, sizeof(T));
    }
    T* operator->() const { return m_value; }
    explicit operator bool() const { return m_value != nullptr; }

private:
    T* m_value;
};

// A child that takes the lock, says 'h', and holds it until it is told to
// give it back ('g'), then ends.
int holdUntilTold(ChildProcess& self) {
    NamedEvent lock(k_lockName, k_automatic, k_set);
    lock.wait();
    self.say('h');
    if (self.listen() != 'g') return 1;
    lock.set();
    return 0;
}

// What a task that waits for the lock without a limit reports back.
struct Waiter {
    std::atomic<int> result{-1};  // -1 waiting, 1 obtained, 2 raised
    TASK_ID task = ERROR;
};

std::shared_ptr<Waiter> spawnUnlimitedWaiter() {
    auto waiter = std::make_shared<Waiter>();
    waiter->task = zqrt_test::spawnBody("tLockWaiter", [waiter] {
        try {
            NamedEvent lock(k_lockName, k_automatic, k_set);
            lock.wait();
            waiter->result = 1;
            lock.set();
        } catch (...) {
            waiter->result = 2;
        }
    });
    return waiter;
}

// Every test has a root of its own, so its locks are its own.  The test
// opens the lock before any child does, so that its own process created it
// and unlinks it at the end.
class NamedLocksAcrossProcesses : public ::testing::Test {
protected:
    vks_test::TempRoot m_root;
    NamedEvent m_lock{k_lockName, k_automatic, k_set};
};

struct KilledHolderCase {
    const char* name;
    bool waitingBeforeTheKill;  // a task already waits when the holder dies
    bool reaped;                // the killed child is reaped (else a zombie)
};

TEST_F(NamedLocksAcrossProcesses, LockOfAKilledHolderGoesToTheNextWaiter) {
    const KilledHolderCase cases[] = {
        {"timed wait after the kill, zombie holder", false, false},
        {"timed wait after the kill, reaped holder", false, true},
        {"unlimited wait across the kill, zombie holder", true, false},
        {"unlimited wait across the kill, reaped holder", true, true},
    };
    for (const KilledHolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess holder(holdUntilTold);
        ASSERT_TRUE(holder.started());
        ASSERT_EQ(holder.hear(), 'h');
        EXPECT_FALSE(m_lock.tryWait());
        std::shared_ptr<Waiter> waiter;
        if (c.waitingBeforeTheKill) {
            waiter = spawnUnlimitedWaiter();
            ASSERT_NE(waiter->task, ERROR);
        }
        holder.kill();
        if (c.reaped) {
            const int status = holder.reap();
            ASSERT_TRUE(WIFSIGNALED(status));
        }
        if (waiter) {
            ASSERT_EQ(zqrtTaskWaitExit(waiter->task, k_bound), OK) << "the waiter is wedged";
            EXPECT_EQ(waiter->result.load(), 1);
            ASSERT_TRUE(m_lock.wait(vks_test::k_processBoundMs));
        } else {
            ASSERT_TRUE(m_lock.wait(vks_test::k_processBoundMs)) << "the lock is wedged";
        }
        // Taken over, it is an ordinary lock again: held, then given back
        // once.
        EXPECT_FALSE(m_lock.tryWait());
        EXPECT_FALSE(m_lock.isSet());
        m_lock.set();
        EXPECT_TRUE(m_lock.isSet());
    }
}

TEST_F(NamedLocksAcrossProcesses, LiveHolderInAnotherProcessIsNeverTakenOver) {
    ChildProcess holder(holdUntilTold);
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(holder.hear(), 'h');
    EXPECT_FALSE(m_lock.tryWait());
    EXPECT_FALSE(m_lock.wait(200));
    auto waiter = spawnUnlimitedWaiter();
    ASSERT_NE(waiter->task, ERROR);
    // Long enough for the waiter to look at the holder several times.
    EXPECT_NE(zqrtTaskWaitExit(waiter->task, 30), OK);
    EXPECT_EQ(waiter->result.load(), -1);
    EXPECT_FALSE(m_lock.tryWait());

    ASSERT_TRUE(holder.tell('g'));
    EXPECT_TRUE(holder.endedWell());
    ASSERT_EQ(zqrtTaskWaitExit(waiter->task, k_bound), OK);
    EXPECT_EQ(waiter->result.load(), 1);
    EXPECT_TRUE(m_lock.tryWait());
    EXPECT_FALSE(m_lock.tryWait());
    m_lock.set();
}

// A waiter that opened the lock before its file was removed, and a
// newcomer who then made the file again and took it: once the holder gives
// back the old file, the waiter must not come in beside the newcomer.
TEST_F(NamedLocksAcrossProcesses, AWaiterOnARemovedLockFileWaitsForTheFileUnderTheName) {
    ASSERT_TRUE(m_lock.wait(vks_test::k_processBoundMs));
    ChildProcess waiter([](ChildProcess& self) {
        NamedEvent lock(k_lockName, k_automatic, k_set);
        self.say('o');
        lock.wait();
        self.say('h');
        if (self.listen() != 'g') return 1;
        lock.set();
        return 0;
    });
    ASSERT_TRUE(waiter.started());
    ASSERT_EQ(waiter.hear(), 'o');
    ASSERT_EQ(unlink(vks_test::lockFilePath(k_narrowLockName).c_str()), 0);
    NamedEvent newcomer(k_lockName, k_automatic, k_set);
    if (!newcomer.tryWait()) {
        // The waiter looked at the name while it was gone or before the
        // newcomer took it: it made or took the file under the name and is the
        // one inside, and the newcomer stays out until it gives it back.
        m_lock.set();
        ASSERT_EQ(waiter.hear(), 'h');
        EXPECT_FALSE(newcomer.tryWait()) << "the newcomer came in beside the waiter";
        ASSERT_TRUE(waiter.tell('g'));
        EXPECT_TRUE(waiter.endedWell());
        EXPECT_TRUE(newcomer.tryWait());
        newcomer.set();
        return;
    }
    m_lock.set();
    // Long enough for a waiter woken by the give to come in.
    ASSERT_EQ(waiter.hearWithin(k_comeInMs), 0) << "the waiter came in beside the newcomer";

    newcomer.set();
    ASSERT_EQ(waiter.hear(), 'h');
    EXPECT_FALSE(newcomer.tryWait()) << "the waiter holds the file under the name";
    ASSERT_TRUE(waiter.tell('g'));
    EXPECT_TRUE(waiter.endedWell());
    EXPECT_TRUE(newcomer.tryWait());
    newcomer.set();
}

// What the children of the turn-taking tests share.  counter is guarded by
// the named lock, and is read and written in two steps with a yield between,
// so that two holders at once would lose counts.  inside names the process
// in the lock; one that finds another there (other than a process the test
// killed, which may have died inside) counts an overlap.
struct Turns {
    long counter;
    std::atomic<pid_t> inside;
    std::atomic<pid_t> killed;
    std::atomic<int> overlaps;
    std::atomic<long> rounds;  // every round of every child, counted in the lock
};

// Enters the lock's region as the holder, then leaves it.
void enter(Turns& turns) {
    const pid_t before = turns.inside.exchange(getpid());
    if (before != 0 && before != turns.killed.load()) ++turns.overlaps;
}

void leave(Turns& turns) { turns.inside.store(0); }

// One turn: take the lock, count under it, give it back.
void takeTurn(NamedEvent& lock, Turns& turns) {
    lock.wait();
    enter(turns);
    const long seen = turns.counter;
    sched_yield();
    turns.counter = seen + 1;
    ++turns.rounds;
    leave(turns);
    lock.set();
}

TEST_F(NamedLocksAcrossProcesses, ProcessesTakingInTurnKeepMutualExclusion) {
    SharedMemory<Turns> turns;
    ASSERT_TRUE(turns);
    constexpr int k_children = 4;
    constexpr int k_rounds = 200;
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int i = 0; i < k_children; ++i) {
        children.push_back(std::make_unique<ChildProcess>([&turns](ChildProcess&) {
            NamedEvent lock(k_lockName, k_automatic, k_set);
            for (int round = 0; round < k_rounds; ++round) takeTurn(lock, *turns.operator->());
            return 0;
        }));
        ASSERT_TRUE(children.back()->started());
    }
    for (auto& child : children) EXPECT_TRUE(child->endedWell());
    EXPECT_EQ(turns->counter, static_cast<long>(k_children) * k_rounds);
    EXPECT_EQ(turns->overlaps.load(), 0);
    EXPECT_TRUE(m_lock.tryWait());  // given back as often as taken
    EXPECT_FALSE(m_lock.tryWait());
    m_lock.set();
}

// The state letter of a process as the system tells it ("gone" when it
// does not), for the message of a failure.
std::string processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::to_string(pid) + " gone";
    const size_t end = line.rfind(')');
    return std::to_string(pid) + " " + (end == std::string::npos ? line : line.substr(end + 2, 1));
}

// The lock's count and holder, for the message of a failure.
std::string whoHolds() {
    zqrt_sem_t* lock = zqrtSemOpen(k_narrowLockName, 0, 0, 0);
    uint32_t holder = 0;
    int alive = 0;
    int count = -1;
    if (lock != ZQRT_SEM_FAILED) {
        zqrtSemHolder(lock, &holder, &alive);
        zqrtSemGetvalue(lock, &count);
    }
    zqrtSemClose(lock);
    return "count " + std::to_string(count) + ", holder tag " + std::to_string(holder) +
           (alive ? " (alive)" : " (gone)");
}

// Children take turns without end and are killed at moments that move
// through their rounds: in the middle of a take, of a give, of a wait or
// while holding.  After every kill the lock can still be had within the
// bound, and while the lock is held no other process is inside.  Between
// turns a child pauses, as a caller does its work between two settings
// calls: a child that took the lock back at once would keep the test's
// polling wait from ever finding it free, which says nothing of the lock.
TEST_F(NamedLocksAcrossProcesses, HoldersKilledAtAnyMomentNeverWedgeTheLock) {
    SharedMemory<Turns> turns;
    ASSERT_TRUE(turns);
    constexpr int k_kills = 24;
    auto turnForever = [&turns](ChildProcess& self) {
        NamedEvent lock(k_lockName, k_automatic, k_set);
        self.say('r');
        const struct timespec pause = {0, 100000};
        for (;;) {
            takeTurn(lock, *turns.operator->());
            nanosleep(&pause, nullptr);
        }
        return 0;
    };
    std::unique_ptr<ChildProcess> children[2];
    for (auto& child : children) {
        child = std::make_unique<ChildProcess>(turnForever);
        ASSERT_TRUE(child->started());
        ASSERT_EQ(child->hear(), 'r');
    }
    unsigned seed = 12345;
    for (int kill = 0; kill < k_kills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        std::unique_ptr<ChildProcess>& victim = children[kill % 2];
        seed = seed * 1103515245u + 12345u;
        const long target = turns->rounds.load() + 1 + static_cast<long>((seed >> 16) % 40);
        ASSERT_TRUE(vks_test::waitUntil([&] { return turns->rounds.load() >= target; }));
        turns->killed = victim->pid();
        victim->kill();
        ASSERT_TRUE(vks_test::diedOfSignal(victim->reap()));

        const long before = turns->rounds.load();
        ASSERT_TRUE(m_lock.wait(vks_test::k_processBoundMs))
            << "not had; the survivor took " << turns->rounds.load() - before
            << " turns meanwhile; " << whoHolds() << "; survivor "
            << processState(children[(kill + 1) % 2]->pid());
        enter(*turns.operator->());
        const long rounds = turns->rounds.load();
        sched_yield();
        EXPECT_EQ(turns->rounds.load(), rounds) << "a round ran while the lock was held here";
        leave(*turns.operator->());
        m_lock.set();

        victim = std::make_unique<ChildProcess>(turnForever);
        ASSERT_TRUE(victim->started());
        ASSERT_EQ(victim->hear(), 'r');
    }
    for (auto& child : children) child->kill();
    EXPECT_EQ(turns->overlaps.load(), 0);
}

}  // namespace
