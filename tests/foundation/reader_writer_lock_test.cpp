// The readers' lock: readers together, a writer alone, and the pair of
// values a writer keeps equal never seen apart by a reader.

#include "foundation/osdep/reader_writer_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "thread_test_support.h"

namespace {

using vks_test::waitUntil;
using zq::vyn::osdep::ExclusiveHolder;
using zq::vyn::osdep::ReaderWriterLock;
using zq::vyn::osdep::SharedHolder;

// Each of several threads holds the lock shared until all of them hold it
// at once: were readers excluding each other, the first would wait for the
// others in vain.
TEST(ReaderWriterLock, ReadersHoldItAtOnce) {
    ReaderWriterLock lock;
    constexpr int k_Readers = 4;
    std::atomic<int> inside{0};
    std::atomic<int> sawAll{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < k_Readers; ++i) {
        readers.emplace_back([&] {
            SharedHolder hold(lock);
            ++inside;
            if (waitUntil([&] { return inside.load() == k_Readers; })) ++sawAll;
        });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(sawAll.load(), k_Readers);
}

// A writer waits for the reader that holds the lock, and a reader for the
// writer; neither gets in while the other is inside.
TEST(ReaderWriterLock, AWriterAndAReaderNeverHoldItTogether) {
    ReaderWriterLock lock;
    std::atomic<bool> writerIn{false};
    std::thread writer;
    {
        SharedHolder hold(lock);
        writer = std::thread([&] {
            ExclusiveHolder exclusive(lock);
            writerIn = true;
        });
        std::this_thread::yield();
        EXPECT_FALSE(writerIn.load()) << "the writer got in beside a reader";
    }
    writer.join();
    EXPECT_TRUE(writerIn.load());

    std::atomic<bool> readerIn{false};
    std::thread reader;
    {
        ExclusiveHolder hold(lock);
        reader = std::thread([&] {
            SharedHolder shared(lock);
            readerIn = true;
        });
        std::this_thread::yield();
        EXPECT_FALSE(readerIn.load()) << "a reader got in beside the writer";
    }
    reader.join();
    EXPECT_TRUE(readerIn.load());
}

// Writers keep two plain values equal; readers, more threads than the lock
// has counters so that some share one, must never see them differ.
TEST(ReaderWriterLock, ReadersNeverSeeAWriteHalfDone) {
    ReaderWriterLock lock;
    uint64_t first = 0;
    uint64_t second = 0;
    constexpr int k_Readers = 20;
    constexpr int k_Writers = 3;
    constexpr int k_Rounds = 3000;
    std::atomic<int> torn{0};
    std::atomic<uint64_t> seen{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < k_Writers; ++w) {
        threads.emplace_back([&] {
            for (int round = 0; round < k_Rounds; ++round) {
                ExclusiveHolder hold(lock);
                ++first;
                std::this_thread::yield();
                ++second;
            }
        });
    }
    for (int r = 0; r < k_Readers; ++r) {
        threads.emplace_back([&] {
            for (int round = 0; round < k_Rounds; ++round) {
                SharedHolder hold(lock);
                if (first != second) ++torn;
                seen += first;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(first, uint64_t{k_Writers} * k_Rounds);
    EXPECT_EQ(second, first);
}

}  // namespace
