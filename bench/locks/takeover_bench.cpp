// The take-over of a settings file's lock whose holder is killed: the time
// from the kill to the take of a task that was already waiting.  The waiter
// looks at the holder every 50 ms and sleeps on the lock's word between two
// looks, so the time is bounded by the look and does not grow with anything
// else (the kill comes at a different moment of the waiter's sleep in every
// iteration).
//
//   build/bench/locks_bench --benchmark_filter=TakeOver

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/osdep/named_event.h"
#include "support/temp_root.h"

namespace {

using zq::vyn::osdep::NamedEvent;

const WCHAR k_lockName[] = u"CZQ-RTSYSTEMVKSJARINI";

// A child that takes the lock, says so on the pipe and waits to be killed.
pid_t startHolder(int toParent) {
    const pid_t child = fork();
    if (child == 0) {
        NamedEvent lock(k_lockName, false, true);
        lock.wait();
        const char held = 'h';
        if (write(toParent, &held, 1) != 1) _exit(1);
        for (;;) pause();
    }
    return child;
}

void BM_TakeOverOfAKilledHolder(benchmark::State& state) {
    vks_test::TempRoot root;
    NamedEvent lock(k_lockName, false, true);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        state.SkipWithError("pipe failed");
        return;
    }
    long offset = 0;
    for (auto _ : state) {
        const pid_t holder = startHolder(pipeEnds[1]);
        char held = 0;
        if (holder < 0 || read(pipeEnds[0], &held, 1) != 1) {
            state.SkipWithError("no holder");
            break;
        }
        std::atomic<bool> waiting{false};
        std::chrono::steady_clock::time_point taken;
        std::thread waiter([&] {
            waiting = true;
            lock.wait();
            taken = std::chrono::steady_clock::now();
        });
        while (!waiting) std::this_thread::yield();
        offset = (offset + 17) % 50;
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + offset));
        const auto killed = std::chrono::steady_clock::now();
        kill(holder, SIGKILL);
        waiter.join();
        waitpid(holder, nullptr, 0);
        state.SetIterationTime(std::chrono::duration<double>(taken - killed).count());
        lock.set();
    }
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}
BENCHMARK(BM_TakeOverOfAKilledHolder)
    ->Name("TakeOver_vks NamedEvent")
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
