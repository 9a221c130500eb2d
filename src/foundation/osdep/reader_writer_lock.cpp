#include "foundation/osdep/reader_writer_lock.h"

namespace zq {
namespace vyn {
namespace osdep {

// Why no wake-up is lost.  A reader adds itself to its counter and then
// reads the flag; a writer sets the flag and then reads the counters.  All
// four are sequentially consistent, so at least one of the two sees the
// other: either the reader sees the flag and steps back, or the writer sees
// the reader and waits for it.  A reader leaving takes m_waits before it
// wakes the writer, and the writer tests the counters with m_waits held, so
// the last reader either leaves before that test or wakes a writer that is
// already waiting.

size_t ReaderWriterLock::counterOfThisTask() noexcept {
    static std::atomic<size_t> s_nextCounter{0};
    // Tasks take the counters in turn as they first read: the first
    // k_Counters tasks that read get one each.
    thread_local size_t t_counter = k_Counters;
    if (t_counter == k_Counters) {
        t_counter = s_nextCounter.fetch_add(1, std::memory_order_relaxed) % k_Counters;
    }
    return t_counter;
}

size_t ReaderWriterLock::lockShared() {
    const size_t index = counterOfThisTask();
    Counter& counter = m_counters[index];
    for (;;) {
        counter.readers.fetch_add(1);
        if (!m_writer.load()) return index;
        leave(counter);
        std::unique_lock<std::mutex> wait(m_waits);
        m_changed.wait(wait, [this] { return !m_writer.load(); });
    }
}

void ReaderWriterLock::unlockShared(size_t counter) { leave(m_counters[counter]); }

void ReaderWriterLock::leave(Counter& counter) {
    if (counter.readers.fetch_sub(1) == 1 && m_writer.load()) {
        std::lock_guard<std::mutex> hold(m_waits);
        m_changed.notify_all();
    }
}

bool ReaderWriterLock::noReaders() const noexcept {
    for (const Counter& counter : m_counters) {
        if (counter.readers.load() != 0) return false;
    }
    return true;
}

void ReaderWriterLock::lockExclusive() {
    std::unique_lock<std::mutex> wait(m_waits);
    m_changed.wait(wait, [this] { return !m_writer.load(); });
    m_writer.store(true);
    m_changed.wait(wait, [this] { return noReaders(); });
}

void ReaderWriterLock::unlockExclusive() {
    {
        std::lock_guard<std::mutex> hold(m_waits);
        m_writer.store(false);
    }
    m_changed.notify_all();
}

}  // namespace osdep
}  // namespace vyn
}  // namespace zq
