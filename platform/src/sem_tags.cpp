// Where the tags that name a lock's holder come from: the system's random
// numbers, or a source a test sets so that two processes are offered the
// same tag.

#include <errno.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "sem_shared.h"
#include "zqrt/zqrt_named_sem.h"

namespace zqrt {
namespace {

std::atomic<zqrtSemTagSource> s_source{nullptr};
std::atomic<uint32_t> s_fallbackCount{0};

// A 32-bit mix (the finaliser of MurmurHash3), so that close inputs give
// unrelated tags.
uint32_t mix(uint32_t value) {
    value ^= value >> 16;
    value *= 0x85ebca6bu;
    value ^= value >> 13;
    value *= 0xc2b2ae35u;
    value ^= value >> 16;
    return value;
}

// Without random numbers (a system too old, or none to be had yet), the
// clock, the process and a count: a tag that a live process holds or a
// record names is drawn again anyway, so a poor source costs retries, never
// a wrong holder.
uint32_t fallbackTag() {
    struct timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint32_t seed = static_cast<uint32_t>(now.tv_nsec) ^
                          (static_cast<uint32_t>(now.tv_sec) << 20) ^
                          (static_cast<uint32_t>(getpid()) * 0x9e3779b9u) ^
                          s_fallbackCount.fetch_add(0x6a09e667u);
    return mix(seed);
}

}  // namespace

uint32_t drawTag() {
    const zqrtSemTagSource source = s_source.load(std::memory_order_acquire);
    if (source != nullptr) return source();
    uint32_t value = 0;
    ssize_t got;
    do {
        got = getrandom(&value, sizeof value, GRND_NONBLOCK);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof value) ? value : fallbackTag();
}

}  // namespace zqrt

extern "C" void zqrtSemSetTagSource(zqrtSemTagSource source) {
    zqrt::s_source.store(source, std::memory_order_release);
}
