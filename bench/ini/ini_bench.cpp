// The INI library against its peers, on the same generated files in the same
// run: load (MB/s), lookup of every key in shuffled order (lookups/s), save
// (MB/s) and the heap a loaded document holds per entry.  A summary table in
// Markdown follows Google Benchmark's own output.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_files.h"
#include "heap_counter.h"
#include "peers.h"
#include "zqrt/zqrt_fs.h"

namespace ini_bench {

// Registers load, lookup and save runs for each peer and file, measures them through the Peer and
// PeerDocument interfaces, and prints a table from the captured results. The list of peers is a
// function-local static, so it is constructed on the first call, even one made during static
// initialisation. Lookup and save runs share one cached document, while load runs drop it and
// build their own. Before measuring, a run asks skipReason whether the peer can handle the file
// and reports the reason if not.
std::vector<Peer*>& peers() {
    static std::vector<Peer*> all;
    return all;
}

namespace {

constexpr const char* k_CopyFloor = "floor memcpy";

// One loaded document at a time, shared by the lookup and save runs of a
// peer and a file.
std::unique_ptr<PeerDocument> s_loaded;
// Names the peer and file that s_loaded belongs to. The two change together; an empty name means
// that nothing is cached.
std::string s_loadedName;

// Caches are keyed by peer and file path: files of different runs share names.
std::string cacheKey(Peer* peer, const BenchFile& file) {
    return std::string(peer->name()) + "/" + file.path;
}

PeerDocument* loadedDocument(Peer* peer, const BenchFile& file) {
    const std::string name = cacheKey(peer, file);
    if (s_loadedName != name) {
        s_loaded.reset();
        s_loaded = peer->load(file);
        s_loadedName = name;
    }
    return s_loaded.get();
}

// Whether one load finishes within the peer's bound, tried in a child
// process that an alarm ends.
bool loadsInTime(Peer* peer, const BenchFile& file, int seconds) {
    // Empties the stdio buffers first, so the child inherits no pending output that it could write
    // a second time.
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        alarm(static_cast<unsigned>(seconds));
        // _exit skips the atexit handlers. With a plain exit the child would run the removal of
        // the temporary directory and delete files the parent still reads.
        _exit(peer->load(file) ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    // The default action of SIGALRM kills the child, which then has not exited by itself. A load
    // that fails within the time still counts as in time; the failure shows up in the run itself.
    return WIFEXITED(status);
}

// Why a peer's runs on a file are skipped, or "".  Found out when the first
// of them runs, so that runs filtered out cost nothing.
std::string skipReason(Peer* peer, const BenchFile& file) {
    static std::map<std::string, std::string> s_reasons;
    const std::string name = cacheKey(peer, file);
    const auto known = s_reasons.find(name);
    if (known != s_reasons.end()) return known->second;
    std::string reason = peer->refuses(file);
    const int bound = peer->loadBound(file);
    if (reason.empty() && bound > 0 && !loadsInTime(peer, file, bound)) {
        reason = "timeout: one load takes over " + std::to_string(bound) + " s";
    }
    s_reasons[name] = reason;
    return reason;
}

void runLoad(benchmark::State& state, Peer* peer, const BenchFile* file) {
    const std::string reason = skipReason(peer, *file);
    if (!reason.empty()) {
        state.SkipWithError(reason.c_str());
        for (auto _ : state) {
        }
        return;
    }
    s_loaded.reset();
    s_loadedName.clear();
    const int64_t before = benchLiveHeapBytes();
    benchResetPeakHeap();
    std::unique_ptr<PeerDocument> document = peer->load(*file);
    const int64_t after = benchLiveHeapBytes();
    const int64_t peak = benchPeakHeapBytes();
    if (!document) {
        state.SkipWithError("the load failed");
        for (auto _ : state) {
        }
        return;
    }
    document.reset();
    for (auto _ : state) {
        std::unique_ptr<PeerDocument> loaded = peer->load(*file);
        benchmark::DoNotOptimize(loaded.get());
        state.PauseTiming();
        loaded.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file->bytes));
    if (peer->canLookUp()) {
        state.counters["heap_per_entry"] = static_cast<double>(after - before) /
                                           static_cast<double>(file->entries);
        state.counters["peak_heap_per_entry"] = static_cast<double>(peak - before) /
                                                static_cast<double>(file->entries);
    }
}

void runLookup(benchmark::State& state, Peer* peer, const BenchFile* file) {
    const std::string reason = skipReason(peer, *file);
    PeerDocument* document = reason.empty() ? loadedDocument(peer, *file) : nullptr;
    if (document == nullptr) {
        state.SkipWithError(reason.empty() ? "the load failed" : reason.c_str());
        for (auto _ : state) {
        }
        return;
    }
    // Lookups may make a peer build caches (hash indexes, say): their heap
    // shows as growth beside the heap of the load.
    const int64_t before = benchLiveHeapBytes();
    size_t missing = 0;
    for (const LookupKey& key : file->keys) missing += document->lookup(key) == 0;
    if (missing != 0) {
        state.SkipWithError("keys are missing");
        for (auto _ : state) {
        }
        return;
    }
    const std::vector<LookupKey>& keys = file->keys;
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(document->lookup(keys[next]));
        if (++next == keys.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
    // Google Benchmark runs this several times on the same document: the
    // growth is that of the first run.
    static std::map<std::string, double> s_growth;
    const std::string name = cacheKey(peer, *file);
    if (s_growth.count(name) == 0) {
        s_growth[name] = static_cast<double>(benchLiveHeapBytes() - before) /
                         static_cast<double>(file->entries);
    }
    state.counters["heap_growth_per_entry"] = s_growth[name];
}

// The floor of a lookup that hands out a copy: the same values, in the same
// order, copied with their terminator into one buffer, with nothing looked up.
void runCopyFloor(benchmark::State& state, const BenchFile* file) {
    const std::vector<std::string>& values = file->values;
    size_t longest = 0;
    for (const std::string& value : values) longest = std::max(longest, value.size());
    std::vector<char> copy(longest + 1);
    size_t next = 0;
    for (auto _ : state) {
        const std::string& value = values[next];
        memcpy(copy.data(), value.c_str(), value.size() + 1);
        benchmark::DoNotOptimize(lookupAnswer(copy.data()));
        benchmark::ClobberMemory();
        if (++next == values.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void runSave(benchmark::State& state, Peer* peer, const BenchFile* file) {
    const std::string reason = skipReason(peer, *file);
    PeerDocument* document = reason.empty() ? loadedDocument(peer, *file) : nullptr;
    if (document == nullptr) {
        state.SkipWithError(reason.empty() ? "the load failed" : reason.c_str());
        for (auto _ : state) {
        }
        return;
    }
    const std::string path = benchDirectory() + "/saved.ini";
    bool saved = true;
    // The save stands left of &&, so it is carried out in each iteration even after an earlier one
    // failed.
    for (auto _ : state) saved = document->save(path) && saved;
    struct stat status;
    if (!saved || stat(path.c_str(), &status) != 0) {
        state.SkipWithError("the save failed");
    } else {
        // Uses the size of the file just written, not of the one loaded, because peers may format
        // their output differently.
        state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(status.st_size));
    }
    // Removing the file keeps the stat of a later save run from finding this one's output. The
    // cached document goes too, so the next call loads again, outside its timed loop.
    unlink(path.c_str());
    s_loaded.reset();
    s_loadedName.clear();
}

// Captures every run for the summary while the console shows them as usual.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Cell {
        std::string text;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With --benchmark_repetitions the median stands for the runs.
            std::string name = run.benchmark_name();
            const std::string median = "_median";
            if (run.run_type == Run::RT_Aggregate) {
                if (name.size() <= median.size() ||
                    name.compare(name.size() - median.size(), median.size(), median) != 0) {
                    continue;
                }
                name.erase(name.size() - median.size());
            }
            const std::string realTime = "/real_time";
            if (name.size() > realTime.size() &&
                name.compare(name.size() - realTime.size(), realTime.size(), realTime) == 0) {
                name.erase(name.size() - realTime.size());
            }
            if (run.error_occurred) {
                m_cells[name] = run.error_message;
                continue;
            }
            char text[64];
            const auto counter = [&](const char* key) {
                const auto found = run.counters.find(key);
                return found == run.counters.end() ? 0.0 : found->second.value;
            };
            if (name.rfind("lookup/", 0) == 0 || name.rfind("lookupsize/", 0) == 0) {
                snprintf(text, sizeof text, "%.2f M/s", counter("items_per_second") / 1e6);
            } else {
                snprintf(text, sizeof text, "%.0f MB/s", counter("bytes_per_second") / 1e6);
            }
            m_cells[name] = text;
            if (run.time_unit == benchmark::kNanosecond)
                m_nanoseconds[name] = run.GetAdjustedRealTime();
            if (run.counters.count("items_per_second")) m_rates[name] = counter("items_per_second");
            if (run.counters.count("heap_per_entry")) {
                snprintf(text, sizeof text, "%.0f", counter("heap_per_entry"));
                m_cells["heap/" + name.substr(name.find('/') + 1)] = text;
            }
            if (run.counters.count("heap_growth_per_entry")) {
                snprintf(text, sizeof text, "%+.0f", counter("heap_growth_per_entry"));
                m_cells["growth/" + name.substr(name.find('/') + 1)] = text;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        printf("\n");
        for (const BenchFile& file : benchFiles()) {
            printf("\n%s (%zu entries, %.1f MB)\n\n", file.name.c_str(), file.entries,
                   static_cast<double>(file.bytes) / 1e6);
            printf("| peer | load | lookups | save | heap bytes per entry | after lookups |\n");
            printf("|---|---|---|---|---|---|\n");
            for (Peer* peer : peers()) {
                const std::string suffix = file.name + "/" + peer->name();
                printf("| %s | %s | %s | %s | %s | %s |\n", peer->name(),
                       cell("load/" + suffix).c_str(), cell("lookup/" + suffix).c_str(),
                       cell("save/" + suffix).c_str(), cell("heap/" + suffix).c_str(),
                       cell("growth/" + suffix).c_str());
            }
        }
        printLongValueFloor();
        printLookupGrowth();
    }

private:
    // The lookup of a 2,000-byte value beside the memcpy of the same value.
    void printLongValueFloor() const {
        const std::string group = "lookup/" + longValueFile().name + "/";
        const auto module = m_nanoseconds.find(group + "vksutils INI");
        const auto floor = m_nanoseconds.find(group + k_CopyFloor);
        if (module == m_nanoseconds.end() || floor == m_nanoseconds.end()) return;
        printf("\nlookup of a 2,000-byte value: %.1f ns, %s %.1f ns, %.2fx the floor\n",
               module->second, k_CopyFloor, floor->second, module->second / floor->second);
    }
    // Lookups of short values over document sizes, and how the time of one
    // grows from the smallest document to the largest.
    void printLookupGrowth() const {
        const std::vector<BenchFile>& files = lookupScalingFiles();
        printf(
            "\nlookups of short values by entries in the document (M/s; growth: time of one at %s "
            "over %s)\n\n",
            files.back().name.c_str(), files.front().name.c_str());
        printf("| peer |");
        for (const BenchFile& file : files) printf(" %s |", file.name.c_str());
        printf(" growth |\n|---|");
        for (size_t i = 0; i <= files.size(); ++i) printf("---|");
        printf("\n");
        for (Peer* peer : peers()) {
            if (peer->canLookUp()) printLookupGrowthRow(files, peer->name());
        }
        printLookupGrowthRow(files, k_CopyFloor);
    }
    void printLookupGrowthRow(const std::vector<BenchFile>& files,
                              const std::string& implementation) const {
        printf("| %s |", implementation.c_str());
        for (const BenchFile& file : files)
            printf(" %s |", cell("lookupsize/" + file.name + "/" + implementation).c_str());
        // From the rates shown, so that the row reads consistently.
        const auto first = m_rates.find("lookupsize/" + files.front().name + "/" + implementation);
        const auto last = m_rates.find("lookupsize/" + files.back().name + "/" + implementation);
        if (first != m_rates.end() && last != m_rates.end() && last->second > 0) {
            printf(" %.2fx |\n", first->second / last->second);
        } else {
            printf(" - |\n");
        }
    }
    std::string cell(const std::string& name) const {
        const auto found = m_cells.find(name);
        return found == m_cells.end() ? "-" : found->second;
    }
    std::map<std::string, std::string> m_cells;
    std::map<std::string, double> m_nanoseconds;  // of each run in nanoseconds
    std::map<std::string, double> m_rates;        // items per second
};

}  // namespace
}  // namespace ini_bench

int main(int argc, char** argv) {
    using namespace ini_bench;
    zqrtSetRoot("");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The module's own library first, then the peers in the order they
    // registered.
    std::vector<Peer*>& all = peers();
    for (size_t i = 0; i < all.size(); ++i) {
        if (std::string(all[i]->name()) == "vksutils INI") std::swap(all[0], all[i]);
    }
    for (const BenchFile& file : benchFiles()) {
        for (Peer* peer : all) {
            const std::string suffix = file.name + "/" + peer->name();
            if (peer->canLoad()) {
                benchmark::RegisterBenchmark(("load/" + suffix).c_str(), runLoad, peer, &file)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
            if (peer->canLookUp()) {
                benchmark::RegisterBenchmark(("lookup/" + suffix).c_str(), runLookup, peer, &file);
            }
            // The floor of the module's lookup, right behind it.
            if (peer == all[0] && !file.values.empty()) {
                benchmark::RegisterBenchmark(("lookup/" + file.name + "/" + k_CopyFloor).c_str(),
                                             runCopyFloor, &file);
            }
            if (peer->canSave()) {
                benchmark::RegisterBenchmark(("save/" + suffix).c_str(), runSave, peer, &file)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
    }
    // Lookups of short values over document sizes, "lookupsize/<entries>/<peer>".
    for (const BenchFile& file : lookupScalingFiles()) {
        for (Peer* peer : all) {
            if (!peer->canLookUp()) continue;
            benchmark::RegisterBenchmark(("lookupsize/" + file.name + "/" + peer->name()).c_str(),
                                         runLookup, peer, &file);
            // The floor of the module's lookup at this size, right behind it.
            if (peer == all[0]) {
                benchmark::RegisterBenchmark(
                    ("lookupsize/" + file.name + "/" + k_CopyFloor).c_str(), runCopyFloor, &file);
            }
        }
    }
    // Load and save over file sizes, named "loadsize/<bytes>/<peer>".
    for (const BenchFile& file : scalingFiles()) {
        for (Peer* peer : all) {
            if (!peer->scales()) continue;
            const std::string suffix = file.name + "/" + peer->name();
            if (peer->canLoad()) {
                benchmark::RegisterBenchmark(("loadsize/" + suffix).c_str(), runLoad, peer, &file)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
            }
            if (peer->canSave()) {
                benchmark::RegisterBenchmark(("savesize/" + suffix).c_str(), runSave, peer, &file)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
            }
        }
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
