// The named lock of a settings file, the way every settings call uses it:
// open the lock, take it, give it back, close it.  Beside it the same four
// steps on a POSIX named semaphore of the C library (sem_open, sem_wait,
// sem_post, sem_close), which maps the semaphore on every open and unmaps it
// on every close, and the take and give alone on a lock kept open.
//
//   build/bench/locks_bench

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

#include <string>

#include "foundation/osdep/named_event.h"
#include "support/temp_root.h"

namespace {

using zq::vyn::osdep::NamedEvent;

const WCHAR k_lockName[] = u"CZQ-RTSYSTEMZULINI";

// A name of the C library's semaphores that no other run of the benchmark
// uses.
std::string posixName() { return "/vks-bench-lock-" + std::to_string(getpid()); }

void BM_NamedEventOpenTakeGiveClose(benchmark::State& state) {
    vks_test::TempRoot root;
    for (auto _ : state) {
        NamedEvent lock(k_lockName, false, true);
        lock.wait();
        lock.set();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NamedEventOpenTakeGiveClose)->Name("OpenTakeGiveClose_vks NamedEvent");

void BM_PosixSemOpenTakeGiveClose(benchmark::State& state) {
    const std::string name = posixName();
    for (auto _ : state) {
        sem_t* lock = sem_open(name.c_str(), O_CREAT, 0600, 1);
        if (lock == SEM_FAILED) {
            state.SkipWithError("sem_open failed");
            break;
        }
        sem_wait(lock);
        sem_post(lock);
        sem_close(lock);
    }
    sem_unlink(name.c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PosixSemOpenTakeGiveClose)->Name("OpenTakeGiveClose_POSIX sem_open");

void BM_NamedEventTakeGive(benchmark::State& state) {
    vks_test::TempRoot root;
    NamedEvent lock(k_lockName, false, true);
    for (auto _ : state) {
        lock.wait();
        lock.set();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NamedEventTakeGive)->Name("TakeGive_vks NamedEvent");

void BM_PosixSemTakeGive(benchmark::State& state) {
    const std::string name = posixName();
    sem_t* lock = sem_open(name.c_str(), O_CREAT, 0600, 1);
    if (lock == SEM_FAILED) {
        state.SkipWithError("sem_open failed");
        return;
    }
    for (auto _ : state) {
        sem_wait(lock);
        sem_post(lock);
    }
    sem_close(lock);
    sem_unlink(name.c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PosixSemTakeGive)->Name("TakeGive_POSIX sem_open");

}  // namespace

BENCHMARK_MAIN();
