// A signed 32-bit counter that every task may change at once: the reference
// counts of the interface objects.  Every operation is sequentially
// consistent (a change is a read-modify-write with full barriers, a load
// sees every change that happened before it, a store is visible to every
// later load), never blocks, and wraps at the ends of the range instead of
// overflowing: incrementing 0x7FFFFFFF gives -0x80000000.
//
// On the 32-bit PowerPC these are the reservation loops (lwarx/stwcx.) with
// their barriers; no lock is involved on any host.
#ifndef VKSUTILS_FOUNDATION_OSDEP_ATOMIC_INT32_H
#define VKSUTILS_FOUNDATION_OSDEP_ATOMIC_INT32_H

#include <stdint.h>

#include <atomic>

namespace zq {
namespace vyn {
namespace osdep {

class AtomicInt32 {
public:
    explicit AtomicInt32(int32_t value = 0) noexcept : m_value(value) {}
    AtomicInt32(const AtomicInt32&) = delete;
    AtomicInt32& operator=(const AtomicInt32&) = delete;

    // Each answers the new value.  The sum is formed without signed
    // overflow: std::atomic's own arithmetic wraps, and so does this.
    int32_t increment() noexcept { return wrapAdd(m_value.fetch_add(1), 1); }
    int32_t decrement() noexcept { return wrapAdd(m_value.fetch_sub(1), -1); }

    int32_t load() const noexcept { return m_value.load(); }
    void store(int32_t value) noexcept { m_value.store(value); }

    // Stores value and answers the one it replaced.
    int32_t exchange(int32_t value) noexcept { return m_value.exchange(value); }

    // Stores desired when the value is expected; answers the value found
    // either way, so that the exchange took place exactly when the answer
    // equals expected.
    int32_t compareAndSwap(int32_t expected, int32_t desired) noexcept {
        m_value.compare_exchange_strong(expected, desired);
        return expected;
    }

    // Comparisons of a freshly loaded value with a given one.
    bool operator==(int32_t other) const noexcept { return load() == other; }
    bool operator!=(int32_t other) const noexcept { return load() != other; }
    bool operator<(int32_t other) const noexcept { return load() < other; }
    bool operator>=(int32_t other) const noexcept { return load() >= other; }

private:
    static int32_t wrapAdd(int32_t value, int32_t delta) noexcept {
        return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
    }

    std::atomic<int32_t> m_value;
};

}  // namespace osdep
}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_OSDEP_ATOMIC_INT32_H
