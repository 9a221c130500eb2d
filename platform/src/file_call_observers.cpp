// The observers of the file calls: a few places, filled and emptied by host
// programs, read on every call only while one is taken.

#include <errno.h>

#include <atomic>
#include <mutex>

#include "host_hooks.h"

namespace {

struct Observer {
    zqrtFileCallObserver function;
    void* context;
};

std::mutex s_observersLock;
Observer s_observers[ZQRT_FILE_CALL_OBSERVERS];
int s_observerCount = 0;
std::atomic<bool> s_anyObserver{false};

}  // namespace

bool zqrtObserving() { return s_anyObserver.load(std::memory_order_acquire); }

void zqrtReportFileCall(const zqrtFileCall& call) {
    const int saved = errno;
    // A copy, so that an observer runs without the lock and the list may
    // change under a call in flight.
    Observer observers[ZQRT_FILE_CALL_OBSERVERS];
    int count = 0;
    {
        std::lock_guard<std::mutex> hold(s_observersLock);
        count = s_observerCount;
        for (int at = 0; at < count; ++at) observers[at] = s_observers[at];
    }
    for (int at = 0; at < count; ++at) observers[at].function(&call, observers[at].context);
    errno = saved;
}

extern "C" int zqrtAddFileCallObserver(zqrtFileCallObserver observer, void* context) {
    std::lock_guard<std::mutex> hold(s_observersLock);
    if (observer == nullptr || s_observerCount == ZQRT_FILE_CALL_OBSERVERS) return -1;
    s_observers[s_observerCount++] = Observer{observer, context};
    s_anyObserver.store(true, std::memory_order_release);
    return 0;
}

extern "C" int zqrtRemoveFileCallObserver(zqrtFileCallObserver observer, void* context) {
    std::lock_guard<std::mutex> hold(s_observersLock);
    for (int at = 0; at < s_observerCount; ++at) {
        if (s_observers[at].function != observer || s_observers[at].context != context) continue;
        for (int next = at + 1; next < s_observerCount; ++next)
            s_observers[next - 1] = s_observers[next];
        --s_observerCount;
        s_anyObserver.store(s_observerCount > 0, std::memory_order_release);
        return 0;
    }
    return -1;
}
