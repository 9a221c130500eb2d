// Tasks: identities, spawning, what the task calls report, and refusals.

#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <thread>

#include "task_support.h"
#include "zqrt/zqrt_sem.h"
#include "zqrt/zqrt_task.h"

namespace {

using zqrt_test::k_bound;
// Every test leaves no task behind.
class Tasks : public zqrt_test::TaskTest {};

TEST_F(Tasks, MainThreadIsTMain) {
    const TASK_ID self = taskIdSelf();
    ASSERT_NE(self, 0);
    ASSERT_NE(self, ERROR);
    EXPECT_EQ(taskIdSelf(), self);
    EXPECT_STREQ(taskName(self), "tMain");
    // As an identifier, 0 stands for the calling task, here and in the other task calls.
    EXPECT_STREQ(taskName(0), "tMain");
    EXPECT_EQ(taskNameToId("tMain"), self);

    WIND_TCB* tcb = taskTcb(self);
    ASSERT_NE(tcb, nullptr);
    EXPECT_EQ(tcb->id, self);
    EXPECT_STREQ(tcb->name, "tMain");
    EXPECT_EQ(tcb->priority, ZQRT_HOST_TASK_PRIORITY);
    EXPECT_EQ(tcb->options, ZQRT_HOST_TASK_OPTIONS);
    EXPECT_EQ(tcb->stackSize, static_cast<size_t>(ZQRT_HOST_TASK_STACK_SIZE));

    int options = 0;
    EXPECT_EQ(taskOptionsGet(0, &options), OK);
    EXPECT_EQ(options, ZQRT_HOST_TASK_OPTIONS);
    TASK_DESC info;
    ASSERT_EQ(taskInfoGet(self, &info), OK);
    EXPECT_EQ(info.td_id, self);
    EXPECT_STREQ(info.td_name, "tMain");
    EXPECT_EQ(info.td_priority, ZQRT_HOST_TASK_PRIORITY);
    EXPECT_EQ(info.td_stackSize, static_cast<size_t>(ZQRT_HOST_TASK_STACK_SIZE));
}

// What a spawned task saw of itself.
struct Seen {
    // Shared by the test and the spawned task without a lock: the task fills in arguments, self
    // and info before it gives done, and the test reads them only after taking done.
    intptr_t arguments[10];
    TASK_ID self;
    TASK_DESC info;
    // Given by the test once it has looked at the task from outside.
    SEM_ID release;
    SEM_ID done;
};

// Entry of the spawned task. The first argument carries the address of the test's Seen, which has
// to outlive the task.
int recordSelf(intptr_t seen, intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6,
               intptr_t a7, intptr_t a8, intptr_t a9, intptr_t a10) {
    Seen* s = reinterpret_cast<Seen*>(seen);
    const intptr_t all[10] = {seen, a2, a3, a4, a5, a6, a7, a8, a9, a10};
    memcpy(s->arguments, all, sizeof all);
    s->self = taskIdSelf();
    taskInfoGet(0, &s->info);
    semGive(s->done);
    // Keeps the task alive, and with it its name and identifier, while the test inspects it; the
    // bound ends the task even if release is never given.
    semTake(s->release, k_bound);
    return 0;
}

TEST_F(Tasks, SpawnedTaskRunsWithItsArgumentsAndIdentity) {
    Seen seen{};
    seen.release = semBCreate(SEM_Q_PRIORITY, SEM_EMPTY);
    seen.done = semBCreate(SEM_Q_PRIORITY, SEM_EMPTY);
    const int options = VX_FP_TASK | VX_NO_STACK_FILL;
    // Calls taskSpawn directly, as the fixture's spawn uses up the arguments for its own body. The
    // fixture therefore does not know this task, and the test waits for its end itself. The last
    // argument is negative to show that the sign survives.
    const TASK_ID task = taskSpawn("tWorker", 42, options, 32768, recordSelf,
                                   reinterpret_cast<intptr_t>(&seen), 2, 3, 4, 5, 6, 7, 8, 9, -10);
    ASSERT_NE(task, ERROR);
    ASSERT_EQ(semTake(seen.done, k_bound), OK);

    const intptr_t expected[10] = {reinterpret_cast<intptr_t>(&seen), 2, 3, 4, 5, 6, 7, 8, 9, -10};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(seen.arguments[i], expected[i]) << i;
    EXPECT_EQ(seen.self, task);
    EXPECT_EQ(seen.info.td_id, task);
    EXPECT_STREQ(seen.info.td_name, "tWorker");
    EXPECT_EQ(seen.info.td_priority, 42);
    EXPECT_EQ(seen.info.td_options, options);
    EXPECT_EQ(seen.info.td_stackSize, 32768u);

    // From outside, while it runs.
    EXPECT_NE(task, taskIdSelf());
    EXPECT_EQ(taskNameToId("tWorker"), task);
    WIND_TCB* tcb = taskTcb(task);
    ASSERT_NE(tcb, nullptr);
    EXPECT_EQ(tcb->priority, 42);
    int reported = 0;
    EXPECT_EQ(taskOptionsGet(task, &reported), OK);
    EXPECT_EQ(reported, options);

    // Once it has ended, its name is free again and its identifier unknown.
    ASSERT_EQ(semGive(seen.release), OK);
    // The give only lets the task go on; its name and identifier are gone for certain only after
    // this wait.
    ASSERT_EQ(zqrtTaskWaitExit(task, k_bound), OK);
    errno = 0;
    EXPECT_EQ(taskNameToId("tWorker"), ERROR);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(taskTcb(task), nullptr);
    EXPECT_EQ(taskName(task), nullptr);

    // The name can be used again, but the new task gets an identifier of its own, so the old one
    // does not come to mean another task.
    const TASK_ID again = spawn("tWorker", [] {});
    ASSERT_NE(again, ERROR);
    EXPECT_NE(again, task);
    semDelete(seen.release);
    semDelete(seen.done);
}

TEST_F(Tasks, NamesNeedNotBeGivenNorUnique) {
    SEM_ID release = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    // All three tasks block here, so that their names are in use at the same time while they are
    // looked up.
    auto wait = [release] { semTake(release, k_bound); };
    const TASK_ID unnamed = spawn(nullptr, wait);
    const TASK_ID first = spawn("tTwin", wait);
    const TASK_ID second = spawn("tTwin", wait);
    ASSERT_NE(unnamed, ERROR);
    ASSERT_NE(first, ERROR);
    ASSERT_NE(second, ERROR);
    const std::string name = taskName(unnamed);
    EXPECT_EQ(name[0], 't');
    EXPECT_GT(name.size(), 1u);
    // A task spawned without a name gets a 't' followed by digits alone: searching from position
    // 1, "t12" gives npos, while "tA1" would give 1.
    EXPECT_EQ(name.find_first_not_of("0123456789", 1), std::string::npos) << name;
    // Of two tasks with the same name, the lookup answers the one spawned first.
    EXPECT_EQ(taskNameToId("tTwin"), first);
    // All three must be waiting before the flush, or a late one would sit out its whole bound of
    // 1200 ticks.
    ASSERT_EQ(zqrtSemWaitForWaiters(release, 3, k_bound), OK);
    EXPECT_EQ(semFlush(release), OK);
    waitForTasks();
    semDelete(release);
}

TEST_F(Tasks, LargeStacksAreHonoured) {
    // One byte over 16 MiB, so that a size rounded to a page or a power of two would show in the
    // report.
    const size_t size = 16 * 1024 * 1024 + 1;
    size_t reported = 0;
    SEM_ID done = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    ASSERT_NE(spawn(
                  "tBigStack",
                  [&] {
                      TASK_DESC info;
                      // If the call fails, reported stays 0 and the comparison at the end fails.
                      if (taskInfoGet(0, &info) == OK) reported = info.td_stackSize;
                      // Half of the requested stack is really used; 8 MiB would not fit in the
                      // 0x8000 bytes that spawn asks for by default.
                      char deep[8 * 1024 * 1024];
                      memset(deep, 1, sizeof deep);
                      // The last byte was set to 1, so this adds 0. Reading it makes the result
                      // depend on the array having been written.
                      reported += static_cast<size_t>(deep[sizeof deep - 1]) - 1;
                      semGive(done);
                  },
                  100, 0, size),
              ERROR);
    ASSERT_EQ(semTake(done, k_bound), OK);
    EXPECT_EQ(reported, size);
    semDelete(done);
}

TEST_F(Tasks, ForeignThreadsGetAnIdentityOfTheirOwn) {
    const TASK_ID main = taskIdSelf();
    TASK_ID id = 0;
    TASK_ID again = 0;
    std::string name;
    int priority = -1;
    std::thread foreign([&] {
        id = taskIdSelf();
        again = taskIdSelf();
        // Copied into a string while the thread still runs, as its identity ends with it and the
        // name is needed after the join.
        name = taskName(0);
        taskPriorityGet(0, &priority);
    });
    foreign.join();
    EXPECT_NE(id, main);
    EXPECT_NE(id, ERROR);
    EXPECT_EQ(again, id);
    // Searching backwards from position 0 can match only there, so this checks that the name
    // begins with "tHost".
    EXPECT_EQ(name.rfind("tHost", 0), 0u) << name;
    EXPECT_EQ(priority, ZQRT_HOST_TASK_PRIORITY);
    // The identity ended with its thread.
    EXPECT_EQ(taskNameToId(name.c_str()), ERROR);
    EXPECT_EQ(taskTcb(id), nullptr);
}

TEST_F(Tasks, PriorityIsRecordedAndReported) {
    struct Case {
        int priority;
        STATUS status;
        // The priority in force after the call. The cases build on each other: the refused -1 and
        // 256 must leave the 255 set just before them, so the order matters.
        int reported;
    } cases[] = {
        {50, OK, 50}, {0, OK, 0}, {255, OK, 255}, {-1, ERROR, 255}, {256, ERROR, 255},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(taskPrioritySet(0, c.priority), c.status) << c.priority;
        if (c.status == ERROR) {
            EXPECT_EQ(errno, EINVAL) << c.priority;
        }
        int priority = -1;
        EXPECT_EQ(taskPriorityGet(taskIdSelf(), &priority), OK);
        EXPECT_EQ(priority, c.reported) << c.priority;
        EXPECT_EQ(taskTcb(0)->priority, c.reported) << c.priority;
        TASK_DESC info;
        EXPECT_EQ(taskInfoGet(0, &info), OK);
        EXPECT_EQ(info.td_priority, c.reported) << c.priority;
    }
    // The change was made to the test's own thread, which later tests share; MainThreadIsTMain
    // expects this priority.
    EXPECT_EQ(taskPrioritySet(0, ZQRT_HOST_TASK_PRIORITY), OK);
}

TEST_F(Tasks, RefusesWhatIsNotATask) {
    const TASK_ID ended = spawn("tEnded", [] {});
    ASSERT_NE(ended, ERROR);
    waitForTasks();

    // Valid places for the answers, so that the calls on the ended task can only be refused for
    // its identifier.
    int value = 0;
    TASK_DESC info;
    struct Case {
        const char* what;
        // Calls that answer a TASK_ID are cast to STATUS, so that a single table and loop can
        // check them all for ERROR.
        std::function<STATUS()> call;
        int error;
    } cases[] = {
        {"spawn without entry",
         [] {
             return static_cast<STATUS>(
                 taskSpawn("t", 100, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
         },
         EINVAL},
        {"spawn at priority -1",
         [] {
             return static_cast<STATUS>(
                 taskSpawn("t", -1, 0, 0, zqrt_test::runBody, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
         },
         EINVAL},
        {"spawn at priority 256",
         [] {
             return static_cast<STATUS>(
                 taskSpawn("t", 256, 0, 0, zqrt_test::runBody, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
         },
         EINVAL},
        {"unknown name", [] { return static_cast<STATUS>(taskNameToId("tNoSuchTask")); }, ESRCH},
        {"null name", [] { return static_cast<STATUS>(taskNameToId(nullptr)); }, EINVAL},
        {"options of an ended task", [&] { return taskOptionsGet(ended, &value); }, EINVAL},
        {"priority of an ended task", [&] { return taskPriorityGet(ended, &value); }, EINVAL},
        {"info of an ended task", [&] { return taskInfoGet(ended, &info); }, EINVAL},
        {"priority set of an ended task", [&] { return taskPrioritySet(ended, 10); }, EINVAL},
        {"options into null", [] { return taskOptionsGet(0, nullptr); }, EINVAL},
        {"priority into null", [] { return taskPriorityGet(0, nullptr); }, EINVAL},
        {"info into null", [] { return taskInfoGet(0, nullptr); }, EINVAL},
        {"waiting for oneself", [] { return zqrtTaskWaitExit(taskIdSelf(), 1); }, EDEADLK},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that an errno left by the case before cannot pass for this
        // one's.
        errno = 0;
        EXPECT_EQ(c.call(), ERROR) << c.what;
        EXPECT_EQ(errno, c.error) << c.what;
    }
    EXPECT_EQ(taskTcb(ended), nullptr);
    EXPECT_EQ(taskName(ended), nullptr);
    // Waiting is the exception among the calls on an ended task: its end has already come, so the
    // answer is OK even with NO_WAIT.
    EXPECT_EQ(zqrtTaskWaitExit(ended, NO_WAIT), OK);
}

}  // namespace
