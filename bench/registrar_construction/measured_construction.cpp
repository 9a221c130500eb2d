/*
 * Runs the benchmark loop around the registrar's constructor and turns the sums into
 * per-construction counters. Each pass prepares the registration file, the call counts and the
 * heap baseline with the benchmark's timer paused, constructs, and takes its readings before
 * releasing the registrar. The floor is timed after the loop, because it needs the registration
 * file the constructions left.
 */
#include "measured_construction.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "construction_floor.h"
#include "file_call_ledger.h"
#include "heap_counter.h"
#include "registrar/linux_registrar.h"
#include "zqrt/zqrt_fs.h"

namespace construction_bench {

namespace {

using Clock = std::chrono::steady_clock;

// What every construction of one benchmark added up to.
struct Totals {
    double seconds = 0;
    double peakHeap = 0;
    double heldHeap = 0;
    FileCalls calls;
};

CvksLinuxRegistrar* construct() {
    // This is the path under the root set by use(), not the host path that unlink and stat take.
    const zq::vyn::WideString path((std::string(k_SystemDirectory) + "/vks.vkr").c_str());
    CvksLinuxRegistrar* registrar = new CvksLinuxRegistrar(path.c_str());
    // The caller owns this reference and gives it up with Release().
    registrar->AddRef();
    return registrar;
}

double fileSize(const std::string& path) {
    struct stat status;
    // A missing file counts as size 0, for which the report sets the ratios to 0 instead of
    // dividing.
    return stat(path.c_str(), &status) == 0 ? static_cast<double>(status.st_size) : 0;
}

void report(benchmark::State& state, const Totals& totals, const InstalledBase& base,
            const char* perUnit, int units) {
    const double runs = static_cast<double>(state.iterations());
    const double components = base.components();
    const double written = static_cast<double>(totals.calls.bytesWritten) / runs;
    const double size = fileSize(base.registrationFile());
    // A total of 2 seconds over 4 iterations of 10 products gives 0.05 per product. The heap
    // figures divide by components instead, 20 for the same base.
    state.counters[perUnit] = totals.seconds / runs / units;
    state.counters["vkr_opens"] = static_cast<double>(totals.calls.registrationOpens) / runs;
    state.counters["vkr_replacements"] =
        static_cast<double>(totals.calls.registrationReplacements) / runs;
    state.counters["written_MB"] = written / 1e6;
    state.counters["written_to_file"] = size > 0 ? written / size : 0;
    state.counters["heap_per_component"] = totals.peakHeap / runs / components;
    state.counters["held_heap_per_component"] = totals.heldHeap / runs / components;
    state.counters["peak_heap_to_file"] = size > 0 ? totals.peakHeap / runs / size : 0;
    state.counters["held_heap_to_file"] = size > 0 ? totals.heldHeap / runs / size : 0;
}

}  // namespace

void measureConstructions(benchmark::State& state, const InstalledBase& base, Start start,
                          const char* perUnit, int units) {
    base.use();
    const std::string file = base.registrationFile();
    // Bases are shared between benchmarks, so an earlier one may have left its registration file
    // here.
    unlink(file.c_str());
    // Builds the file outside the loop, so this first merge enters neither the totals nor the
    // counts.
    if (start == Start::FromFirstMerge) construct()->Release();
    Totals totals;
    for (auto _ : state) {
        state.PauseTiming();
        if (start == Start::WithoutRegistrationFile) unlink(file.c_str());
        startCounting();
        benchResetPeakHeap();
        // The peak and live readings below are taken relative to this, which leaves out what the
        // process already held.
        const int64_t heapBefore = benchLiveHeapBytes();
        state.ResumeTiming();

        const Clock::time_point began = Clock::now();
        CvksLinuxRegistrar* registrar = construct();
        totals.seconds += std::chrono::duration<double>(Clock::now() - began).count();

        state.PauseTiming();
        totals.peakHeap += static_cast<double>(benchPeakHeapBytes() - heapBefore);
        totals.heldHeap += static_cast<double>(benchLiveHeapBytes() - heapBefore);
        // Copied before the release, so that calls made while the registrar goes away are not
        // charged to its construction.
        const FileCalls calls = counted();
        stopCounting();
        totals.calls.registrationOpens += calls.registrationOpens;
        totals.calls.registrationReplacements += calls.registrationReplacements;
        totals.calls.bytesWritten += calls.bytesWritten;
        registrar->Release();
        state.ResumeTiming();
    }
    report(state, totals, base, perUnit, units);
    // The floor over the file this base's constructions leave, in the same
    // run, as many times as the construction ran.
    const double floor =
        floorSeconds(base, start, static_cast<int>(std::min<int64_t>(state.iterations(), 50)));
    const double perConstruction = totals.seconds / static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["to_floor"] = floor > 0 ? perConstruction / floor : 0;
    zqrtSetRoot("");
}

}  // namespace construction_bench
