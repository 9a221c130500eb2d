// Ends the test program when a test outlives a generous bound: a lock that no
// one gives back, or a reader that blocks on a special file, then fails the
// test at once instead of hanging the suite until the runner's limit.
#ifndef VKS_TESTS_SUPPORT_WATCHDOG_H
#define VKS_TESTS_SUPPORT_WATCHDOG_H

#include <unistd.h>

namespace vks_test {

class Watchdog {
public:
    explicit Watchdog(unsigned seconds = 60) { alarm(seconds); }
    ~Watchdog() { alarm(0); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
};

}  // namespace vks_test

#endif  // VKS_TESTS_SUPPORT_WATCHDOG_H
