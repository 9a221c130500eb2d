// What the tests of threads, locks and events share: tasks with bounded
// waits (from the platform's tests), the record of delays, and a bounded
// wait for something another task does that leaves no semaphore to wait on.
#ifndef VKS_TESTS_FOUNDATION_THREAD_TEST_SUPPORT_H
#define VKS_TESTS_FOUNDATION_THREAD_TEST_SUPPORT_H

#include <chrono>
#include <thread>
#include <vector>

#include "platform/task_support.h"
#include "zqrt/zqrt_task.h"

namespace vks_test {

using zqrt_test::k_bound;

// The ticks of every taskDelay the task asked for since the record was
// cleared, oldest first.
inline std::vector<int> delaysOf(TASK_ID task) {
    std::vector<int> ticks(zqrtDelayHistory(task, nullptr, 0));
    if (!ticks.empty()) ticks.resize(zqrtDelayHistory(task, ticks.data(), ticks.size()));
    return ticks;
}

// Yields until done() holds; false when it still does not after a bound
// long enough for any slow run, so that a fault fails instead of hanging.
// For conditions that no semaphore signals (another task has begun to poll);
// it never sleeps, so it cannot slow a test that passes.
template <typename Condition>
bool waitUntil(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(k_bound / 60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace vks_test

#endif  // VKS_TESTS_FOUNDATION_THREAD_TEST_SUPPORT_H
