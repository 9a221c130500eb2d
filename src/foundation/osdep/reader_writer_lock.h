// A lock for data that many tasks read at once and few change: readers do
// not exclude each other, a writer excludes everyone.  What it promises:
//
// - Readers scale.  A reader touches only a counter of its own (one of a
//   few, chosen per task, each on a cache line of its own) and reads one
//   flag that changes only when a writer comes or goes; readers on
//   different processors never write the same line.
// - Writers come first.  A reader that finds a writer waiting or writing
//   steps back and waits, so a stream of readers never keeps a writer out.
// - Nobody spins.  A writer waiting for readers to leave, and readers or
//   writers waiting for a writer, block; the last reader to leave wakes the
//   writer.  (On a system with priorities a task that spins waiting for a
//   less urgent one would never let it run.)
// - Not recursive.  A task that holds it shared must not take it again
//   exclusively, nor exclusively twice; a caller that needs either keeps its
//   own count (the registrar does, under its recursive lock).
//
// Hold it with a SharedHolder or an ExclusiveHolder for a scope.
#ifndef VKSUTILS_FOUNDATION_OSDEP_READER_WRITER_LOCK_H
#define VKSUTILS_FOUNDATION_OSDEP_READER_WRITER_LOCK_H

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace zq {
namespace vyn {
namespace osdep {

class ReaderWriterLock {
public:
    ReaderWriterLock() noexcept = default;
    ReaderWriterLock(const ReaderWriterLock&) = delete;
    ReaderWriterLock& operator=(const ReaderWriterLock&) = delete;

    // Waits while a writer holds or waits for the lock.  Answers the
    // counter the caller was counted in, which unlockShared takes back.
    size_t lockShared();
    void unlockShared(size_t counter);

    // Waits until no other writer and no reader holds the lock.
    void lockExclusive();
    void unlockExclusive();

private:
    static constexpr size_t k_Counters = 16;
    // Wider than the cache line of the processors the module runs on, so
    // that no two counters, nor a counter and the flag, share one.
    static constexpr size_t k_LineBytes = 64;

    struct Counter {
        char apart[k_LineBytes - sizeof(std::atomic<int32_t>)];
        std::atomic<int32_t> readers{0};
    };

    // The counter of the calling task.
    static size_t counterOfThisTask() noexcept;
    // Leaves a counter, waking a waiting writer when it was the last reader.
    void leave(Counter& counter);
    bool noReaders() const noexcept;

    Counter m_counters[k_Counters];
    [[maybe_unused]] char m_apart[k_LineBytes];
    // Set from the moment a writer asks for the lock until it gives it back.
    std::atomic<bool> m_writer{false};
    // Guards nothing but the waits: who waits for what is told by the
    // counters and the flag.
    std::mutex m_waits;
    std::condition_variable m_changed;
};

class SharedHolder {
public:
    explicit SharedHolder(ReaderWriterLock& lock) : m_lock(lock), m_counter(lock.lockShared()) {}
    ~SharedHolder() { m_lock.unlockShared(m_counter); }
    SharedHolder(const SharedHolder&) = delete;
    SharedHolder& operator=(const SharedHolder&) = delete;

private:
    ReaderWriterLock& m_lock;
    size_t m_counter;
};

class ExclusiveHolder {
public:
    explicit ExclusiveHolder(ReaderWriterLock& lock) : m_lock(lock) { m_lock.lockExclusive(); }
    ~ExclusiveHolder() { m_lock.unlockExclusive(); }
    ExclusiveHolder(const ExclusiveHolder&) = delete;
    ExclusiveHolder& operator=(const ExclusiveHolder&) = delete;

private:
    ReaderWriterLock& m_lock;
};

}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_READER_WRITER_LOCK_H
