// What a named semaphore's file holds, and the steps on it that every process
// takes the same way.
//
// The count lives in one 32-bit word, which is also the futex that waiters
// sleep on.  A word below k_held is a plain count.  A lock take that brings
// the count from 1 to 0 stores k_held | pid instead: count 0, held by that
// process; the take and the record are one compare-and-swap, so no moment
// exists in which the count is taken and nobody is recorded.  Any give turns
// a held word back into 1.  Only 32-bit atomics are used, since the 32-bit
// PowerPC has no lock-free 64-bit ones, and libatomic's locks would not be
// shared between processes.
#ifndef ZQRT_SRC_SEM_SHARED_H
#define ZQRT_SRC_SEM_SHARED_H

#include <stdint.h>
#include <sys/types.h>

#include <atomic>

namespace zqrt {

constexpr uint32_t k_semMagic = 0x5A515331u;  // "ZQS1", the layout below
constexpr uint32_t k_held = 0x80000000u;
constexpr uint32_t k_maxCount = k_held - 1;

struct SharedSem {
    uint32_t magic;
    std::atomic<uint32_t> word;     // the count, or k_held | holder
    std::atomic<uint32_t> waiters;  // tasks about to sleep or asleep on word
};

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex is 32 bits");
static_assert(std::atomic<uint32_t>::is_always_lock_free, "shared words need no lock");

inline bool isHeld(uint32_t word) { return (word & k_held) != 0; }
inline pid_t holderOf(uint32_t word) { return static_cast<pid_t>(word & ~k_held); }
inline uint32_t countOf(uint32_t word) { return isHeld(word) ? 0 : word; }

// Sleeps while the word still reads expected, for at most the given
// milliseconds; wakes early on a wake-up, a signal or a change.
void futexWait(std::atomic<uint32_t>& word, uint32_t expected, unsigned milliseconds);
void futexWakeOne(std::atomic<uint32_t>& word);

// The byte of a semaphore's file whose record lock says that a process is
// alive; beyond the end of the file, which record locks allow.
inline off_t livenessByte(pid_t pid) { return 4096 + static_cast<off_t>(pid); }

// Takes the record lock of this process's byte.  0, or -1 with errno.
int holdLiveness(int fd, pid_t self);

// Whether a process holds its byte.  A failing check says alive: a holder
// is only ever taken over when the system says plainly that it is gone.
bool isAlive(int fd, pid_t pid);

}  // namespace zqrt

#endif  // ZQRT_SRC_SEM_SHARED_H
