// Futex waits and wakes on a semaphore's word, and the record locks that
// tell which tags belong to a live process.

#include "sem_shared.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace zqrt {

namespace {

int* futexAddress(std::atomic<uint32_t>& word) { return reinterpret_cast<int*>(&word); }

struct flock livenessRecord(uint32_t tag, short type) {
    struct flock record = {};
    record.l_type = type;
    record.l_whence = SEEK_SET;
    record.l_start = livenessByte(tag);
    record.l_len = 1;
    return record;
}

}  // namespace

void futexWait(std::atomic<uint32_t>& word, uint32_t expected, unsigned milliseconds) {
    // The system's own timespec of this call: two longs, also on a 32-bit
    // host built with 64-bit time, where the plain futex call still takes
    // the 32-bit form.  A relative time this short fits either.
    struct {
        long seconds;
        long nanoseconds;
    } relative = {static_cast<long>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    // Not private: the word is shared with other processes.
    syscall(SYS_futex, futexAddress(word), FUTEX_WAIT, static_cast<int>(expected), &relative,
            nullptr, 0);
}

void futexWakeOne(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, futexAddress(word), FUTEX_WAKE, 1, nullptr, nullptr, 0);
}

int holdTag(int fd, uint32_t tag) {
    struct flock lock = livenessRecord(tag, F_WRLCK);
    return fcntl(fd, F_SETLK, &lock);
}

void releaseTag(int fd, uint32_t tag) {
    struct flock lock = livenessRecord(tag, F_UNLCK);
    fcntl(fd, F_SETLK, &lock);
}

bool isAlive(int fd, uint32_t tag) {
    // A read lock conflicts with write locks only.
    struct flock probe = livenessRecord(tag, F_RDLCK);
    if (fcntl(fd, F_GETLK, &probe) != 0) return true;
    return probe.l_type != F_UNLCK;
}

}  // namespace zqrt
