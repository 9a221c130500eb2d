// taskDelay, and the record of every delay that tests read back: tests check
// which sleeps were asked for, never how long anything took.

#include <errno.h>
#include <sched.h>
#include <time.h>

#include <mutex>
#include <vector>

#include "task_lock.h"
#include "task_registry.h"
#include "ticks.h"
#include "zqrt/zqrt_task.h"

namespace {

struct Delay {
    TASK_ID task;
    int ticks;
};

// s_history's lock guards its entries.  Bounded, so that a task that yields
// in a loop cannot grow it without end.  Never destroyed, like the registry.
struct History {
    std::mutex lock;
    std::vector<Delay> entries;
};

History& history() {
    static History* s_history = new History;
    return *s_history;
}

void record(TASK_ID task, int ticks) {
    History& h = history();
    std::lock_guard<std::mutex> hold(h.lock);
    if (h.entries.size() >= ZQRT_DELAY_HISTORY_MAX) return;
    try {
        h.entries.push_back(Delay{task, ticks});
    } catch (const std::bad_alloc&) {
        // A delay that cannot be recorded still happens.
    }
}

void sleepFor(int ticks) {
    const auto duration = zqrt::ticksToDuration(ticks);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    struct timespec remaining;
    remaining.tv_sec = static_cast<time_t>(seconds.count());
    remaining.tv_nsec = static_cast<long>((duration - seconds).count());
    // A signal does not cut a delay short.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &remaining, &remaining) == EINTR) {
    }
}

}  // namespace

extern "C" STATUS taskDelay(int ticks) {
    if (ticks < 0) {
        errno = EINVAL;
        return ERROR;
    }
    zqrt::Task* self = zqrt::currentTask();
    record(self != nullptr ? self->id : ERROR, ticks);
    // A yield does not block, so a holder of taskLock keeps it; a sleep
    // blocks, and gives it up meanwhile.
    if (ticks == 0) {
        sched_yield();
        return OK;
    }
    const int depth = zqrt::releaseTaskLockForBlocking();
    sleepFor(ticks);
    zqrt::reacquireTaskLock(depth);
    return OK;
}

extern "C" size_t zqrtDelayHistory(TASK_ID task, int* ticks, size_t capacity) {
    History& h = history();
    std::lock_guard<std::mutex> hold(h.lock);
    size_t count = 0;
    for (const Delay& delay : h.entries) {
        if (task != ZQRT_EVERY_TASK && delay.task != task) continue;
        if (count < capacity) ticks[count] = delay.ticks;
        ++count;
    }
    return count;
}

extern "C" void zqrtDelayHistoryClear(void) {
    History& h = history();
    std::lock_guard<std::mutex> hold(h.lock);
    h.entries.clear();
}
