// The foundation's growable array.  Three pointers (first element, end of the
// elements, end of the capacity); an empty, default-constructed vector holds
// three null pointers and owns no storage.  Storage comes from the C heap
// (through g_CHeap); elements are copy-constructed in place and destroyed
// one by one before their storage is freed.
//
// push_back on a full vector of n elements moves everything to storage for
// 2n + 1 elements: the existing elements and the new one are copied there
// first, and only then are the old ones destroyed, so a failure at any step
// (memory, or an element's copy raising) leaves the vector as it was.
//
// One thread uses one vector at a time.
#ifndef VKSUTILS_FOUNDATION_VECTOR_H
#define VKSUTILS_FOUNDATION_VECTOR_H

#include <stddef.h>
#include <stdint.h>

#include <new>
#include <stdexcept>

#include "foundation/c_heap.h"

namespace zq {
namespace vyn {

template <typename T>
class Vector {
public:
    typedef T value_type;
    typedef uint32_t size_type;
    typedef T* iterator;
    typedef const T* const_iterator;

    // The most elements a vector holds: its storage stays within a 32-bit
    // byte count (0x3FFFFFFF elements of 4 bytes).
    static constexpr uint32_t k_MaxSize = static_cast<uint32_t>(0xFFFFFFFFu / sizeof(T));

    Vector() noexcept : m_first(nullptr), m_last(nullptr), m_endOfStorage(nullptr) {}

    // Exactly as many elements as other holds; no storage when it is empty.
    Vector(const Vector& other) : m_first(nullptr), m_last(nullptr), m_endOfStorage(nullptr) {
        const uint32_t n = other.size();
        if (n == 0) return;
        T* storage = allocate(n);
        copyInto(storage, other.m_first, n);
        m_first = storage;
        m_last = storage + n;
        m_endOfStorage = m_last;
    }

    // Copy and swap, which is safe when other is this vector.
    // NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
    Vector& operator=(const Vector& other) {
        Vector copy(other);
        swap(copy);
        return *this;
    }

    ~Vector() {
        destroy(m_first, m_last);
        g_CHeap.release(m_first);
    }

    uint32_t size() const { return static_cast<uint32_t>(m_last - m_first); }
    bool empty() const { return m_last == m_first; }
    uint32_t capacity() const { return static_cast<uint32_t>(m_endOfStorage - m_first); }

    // Unchecked.
    T& operator[](uint32_t index) { return m_first[index]; }
    const T& operator[](uint32_t index) const { return m_first[index]; }

    T* begin() { return m_first; }
    T* end() { return m_last; }
    const T* begin() const { return m_first; }
    const T* end() const { return m_last; }

    // value may be an element of this vector.
    void push_back(const T& value) {
        if (m_last != m_endOfStorage) {
            ::new (static_cast<void*>(m_last)) T(value);
            ++m_last;
            return;
        }
        const uint32_t n = size();
        if (n >= k_MaxSize) throw std::length_error("vector<T> too long");
        const uint64_t wanted = uint64_t{2} * n + 1;
        const uint32_t cap = wanted > k_MaxSize ? k_MaxSize : static_cast<uint32_t>(wanted);
        T* storage = allocate(cap);
        try {
            copyInto(storage, m_first, n);
        } catch (...) {
            g_CHeap.release(storage);
            throw;
        }
        try {
            ::new (static_cast<void*>(storage + n)) T(value);
        } catch (...) {
            destroy(storage, storage + n);
            g_CHeap.release(storage);
            throw;
        }
        destroy(m_first, m_last);
        g_CHeap.release(m_first);
        m_first = storage;
        m_last = storage + n + 1;
        m_endOfStorage = storage + cap;
    }

    void swap(Vector& other) noexcept {
        T* p = m_first;
        m_first = other.m_first;
        other.m_first = p;
        p = m_last;
        m_last = other.m_last;
        other.m_last = p;
        p = m_endOfStorage;
        m_endOfStorage = other.m_endOfStorage;
        other.m_endOfStorage = p;
    }

private:
    static T* allocate(uint32_t count) {
        void* block = g_CHeap.allocate(static_cast<size_t>(count) * sizeof(T));
        if (block == nullptr) raiseOutOfMemory();
        return static_cast<T*>(block);
    }

    // Copy-constructs count elements; when one copy raises, the ones already
    // made are destroyed again and the exception goes on.
    static void copyInto(T* target, const T* source, uint32_t count) {
        uint32_t made = 0;
        try {
            for (; made < count; ++made) ::new (static_cast<void*>(target + made)) T(source[made]);
        } catch (...) {
            destroy(target, target + made);
            throw;
        }
    }

    static void destroy(T* first, T* last) {
        for (; first != last; ++first) first->~T();
    }

    T* m_first;
    T* m_last;
    T* m_endOfStorage;
};

template <typename T>
inline void swap(Vector<T>& a, Vector<T>& b) noexcept {
    a.swap(b);
}

}  // namespace vyn
}  // namespace zq

#endif  // VKSUTILS_FOUNDATION_VECTOR_H
