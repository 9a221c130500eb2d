// Running a piece of test code as a task of the stand-in, with every wait
// bounded so that a fault fails the test instead of hanging the suite.
#ifndef VKS_TESTS_PLATFORM_TASK_SUPPORT_H
#define VKS_TESTS_PLATFORM_TASK_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "zqrt/zqrt_task.h"

namespace zqrt_test {

// The bound of every wait in these tests, in ticks: long enough for a slow
// emulated or instrumented run, short enough to fail rather than hang.
constexpr int k_bound = 20 * 60;

inline int runBody(intptr_t body, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                   intptr_t, intptr_t, intptr_t) {
    auto* function = reinterpret_cast<std::function<void()>*>(body);
    (*function)();
    delete function;
    return 0;
}

// Spawns body as a task; answers its identifier (ERROR when it did not
// start).
inline TASK_ID spawnBody(const char* name, std::function<void()> body, int priority = 100,
                         int options = 0, size_t stackSize = 0x8000) {
    auto* function = new std::function<void()>(std::move(body));
    const TASK_ID task = taskSpawn(name, priority, options, stackSize, runBody,
                                   reinterpret_cast<intptr_t>(function), 0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (task == ERROR) delete function;
    return task;
}

// A fixture whose tasks have all ended (within the bound) when a test ends.
class TaskTest : public ::testing::Test {
protected:
    TASK_ID spawn(const char* name, std::function<void()> body, int priority = 100, int options = 0,
                  size_t stackSize = 0x8000) {
        const TASK_ID task = spawnBody(name, std::move(body), priority, options, stackSize);
        if (task != ERROR) m_tasks.push_back(task);
        return task;
    }

    // Waits for every task spawned so far to end.
    void waitForTasks() {
        for (TASK_ID task : m_tasks) {
            EXPECT_EQ(zqrtTaskWaitExit(task, k_bound), OK) << "a task did not end";
        }
        m_tasks.clear();
    }

    void TearDown() override { waitForTasks(); }

private:
    std::vector<TASK_ID> m_tasks;
};

}  // namespace zqrt_test

#endif  // VKS_TESTS_PLATFORM_TASK_SUPPORT_H
