// What a named semaphore's file holds, and the steps on it that every process
// takes the same way.
//
// The count lives in one 32-bit word, which is also the futex that waiters
// sleep on.  A word below k_held is a plain count.  A lock take that brings
// the count from 1 to 0 stores k_held | tag instead: count 0, held by the
// process that owns that tag; the take and the record are one
// compare-and-swap, so no moment exists in which the count is taken and
// nobody is recorded.  Any give turns a held word back into 1.  Only 32-bit
// atomics are used, since the 32-bit PowerPC has no lock-free 64-bit ones,
// and libatomic's locks would not be shared between processes.
//
// A tag, not a process id, names the holder: process ids repeat in other pid
// namespaces and are reused once a process is gone, and a record that named
// a pid would then take a stranger for the holder.  A process draws a random
// tag for each semaphore file it takes as a lock, and owns it by holding the
// record lock (fcntl) of the tag's liveness byte of that file for as long as
// it keeps the file mapped.  The system drops the record lock when the
// process ends, however it ends, so a tag whose byte nobody holds names a
// holder that is gone.  No two live processes can hold one tag's byte, and a
// tag that a record still names is never drawn again, so a record never
// names anyone but the process that wrote it.
#ifndef ZQRT_SRC_SEM_SHARED_H
#define ZQRT_SRC_SEM_SHARED_H

#include <stdint.h>
#include <sys/types.h>

#include <atomic>

namespace zqrt {

// The layouts, by the first word of the file.  "ZQS1" recorded process ids
// in the word; a file of that layout is recognised and replaced, never
// misread.
constexpr uint32_t k_semMagic = 0x5A515332u;     // "ZQS2", the layout below
constexpr uint32_t k_oldSemMagic = 0x5A515331u;  // "ZQS1"
constexpr uint32_t k_held = 0x80000000u;
constexpr uint32_t k_maxCount = k_held - 1;
// Tags are 1 to k_tagMask: their liveness bytes stay well inside a 32-bit
// file offset, and 0 is never anybody's.
constexpr uint32_t k_tagMask = 0x3FFFFFFFu;

struct SharedSem {
    uint32_t magic;
    std::atomic<uint32_t> word;     // the count, or k_held | holder's tag
    std::atomic<uint32_t> waiters;  // tasks about to sleep or asleep on word
};

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex is 32 bits");
static_assert(std::atomic<uint32_t>::is_always_lock_free, "shared words need no lock");
static_assert(sizeof(SharedSem) == 12, "the file's size is part of its layout");

inline bool isHeld(uint32_t word) { return (word & k_held) != 0; }
inline uint32_t holderOf(uint32_t word) { return word & ~k_held; }
inline uint32_t countOf(uint32_t word) { return isHeld(word) ? 0 : word; }

// Sleeps while the word still reads expected, for at most the given
// milliseconds; wakes early on a wake-up, a signal or a change.
void futexWait(std::atomic<uint32_t>& word, uint32_t expected, unsigned milliseconds);
void futexWakeOne(std::atomic<uint32_t>& word);

// The byte of a semaphore's file whose record lock says that the process
// owning a tag is alive; beyond the end of the file, which record locks
// allow.
inline off_t livenessByte(uint32_t tag) { return 4096 + static_cast<off_t>(tag); }

// Takes the write lock of a tag's byte without waiting: 0, or -1 with errno
// (EAGAIN or EACCES when another process holds it).  Writing is needed, so a
// user who may only read the file cannot take a tag.
int holdTag(int fd, uint32_t tag);
void releaseTag(int fd, uint32_t tag);

// Whether some process holds a tag's byte for writing; a read lock, which
// anyone who may read the file could take, says nothing.  A failing check
// says alive: a holder is only ever taken over when the system says plainly
// that it is gone.
bool isAlive(int fd, uint32_t tag);

// A new tag, from the source a test set or from the system's random numbers.
uint32_t drawTag();

}  // namespace zqrt

#endif  // ZQRT_SRC_SEM_SHARED_H
