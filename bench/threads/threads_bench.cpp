// Time-based GUIDs beside libuuid's uuid_generate_time (the peer a Linux
// program would use), and the module's recursive lock beside
// std::recursive_mutex, alone and with several threads fighting for it.
//
//   build/bench/threads_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <mutex>
#include <thread>

#include "foundation/osdep/make_guid.h"
#include "foundation/osdep/mutex.h"

#if defined(VKS_HAVE_LIBUUID)
#include <uuid/uuid.h>
#endif

namespace {

using zq::vyn::osdep::MakeGUID;
using zq::vyn::osdep::Mutex;
using zq::vyn::osdep::MutexHolder;

void BM_MakeGUID(benchmark::State& state) {
    for (auto _ : state) {
        GUID guid = MakeGUID();
        benchmark::DoNotOptimize(guid);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakeGUID)->Name("MakeGUID_vks");

#if defined(VKS_HAVE_LIBUUID)
void BM_uuid_generate_time(benchmark::State& state) {
    for (auto _ : state) {
        uuid_t uuid;
        uuid_generate_time(uuid);
        benchmark::DoNotOptimize(uuid);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_uuid_generate_time)->Name("MakeGUID_libuuid uuid_generate_time");
#endif

// One lock and one release, the way a method of the registrar takes its
// lock.  The counter gives the critical section something to guard.
template <typename Lock>
struct Guarded {
    Lock lock;
    long counter = 0;
};

void lockOnce(Guarded<Mutex>& guarded) {
    MutexHolder hold(guarded.lock);
    ++guarded.counter;
}

void lockOnce(Guarded<std::recursive_mutex>& guarded) {
    std::lock_guard<std::recursive_mutex> hold(guarded.lock);
    ++guarded.counter;
}

template <typename Lock>
void BM_Uncontended(benchmark::State& state) {
    Guarded<Lock> guarded;
    for (auto _ : state) lockOnce(guarded);
    benchmark::DoNotOptimize(guarded.counter);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_Uncontended, Mutex)->Name("LockUncontended_vks Mutex");
BENCHMARK_TEMPLATE(BM_Uncontended, std::recursive_mutex)
    ->Name("LockUncontended_std::recursive_mutex");

// The same in a process that has started a thread, as every controller has:
// from then on glibc's mutexes, like the module's, use locked instructions,
// which they skip while the process has a single thread.
template <typename Lock>
void BM_UncontendedThreaded(benchmark::State& state) {
    static const bool s_threaded = [] {
        std::thread([] {}).join();
        return true;
    }();
    benchmark::DoNotOptimize(s_threaded);
    BM_Uncontended<Lock>(state);
}

// Taken again by its owner, as a registrar method that calls another does.
template <typename Lock>
void BM_Nested(benchmark::State& state) {
    Guarded<Lock> guarded;
    std::lock_guard<Lock> outer(guarded.lock);
    for (auto _ : state) lockOnce(guarded);
    benchmark::DoNotOptimize(guarded.counter);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(BM_Nested, Mutex)->Name("LockNested_vks Mutex");
BENCHMARK_TEMPLATE(BM_Nested, std::recursive_mutex)->Name("LockNested_std::recursive_mutex");

BENCHMARK_TEMPLATE(BM_UncontendedThreaded, Mutex)->Name("LockUncontendedThreaded_vks Mutex");
BENCHMARK_TEMPLATE(BM_UncontendedThreaded, std::recursive_mutex)
    ->Name("LockUncontendedThreaded_std::recursive_mutex");

// Every thread of the benchmark on one lock.
template <typename Lock>
void BM_Contended(benchmark::State& state) {
    static Guarded<Lock> s_guarded;
    for (auto _ : state) lockOnce(s_guarded);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_TEMPLATE(BM_Contended, Mutex)
    ->Name("LockContended_vks Mutex")
    ->ThreadRange(2, 4)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_Contended, std::recursive_mutex)
    ->Name("LockContended_std::recursive_mutex")
    ->ThreadRange(2, 4)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
