// Reads of the registrar that many threads make at once, each beside its
// floor: the same records in a std::unordered_map under a std::shared_mutex,
// copied with the same deep copy (CopyComponentRecord) while the map is held
// shared, which is what a reader-writer registry cannot do with less.
//
//   GetComponent/threads:T     one lookup of a scattered identifier among
//                              20,001 components (10,001 data dictionaries
//                              and 10,000 object experts, the shape of a
//                              store of 10,000 products), its copy freed;
//                              T = 1, 2, 4, 8
//   Enumerate/threads:T        one enumeration of the 10,001 dictionaries
//                              among them, Next(16, ...) at a time, every
//                              copy freed; items are records
//   GetComponentOf/n/threads:8 the lookup among n = 10 to 10,000 components
//   EnumerateOf/n/threads:8    the enumeration of the dictionaries among n
//
// The floor enumerates as the enumerator does: a snapshot of the
// identifiers of the type asked, then one shared hold of the map per batch
// of 16.  Rates are totals over all threads.  Before the runs the program
// prints how many of its cores were idle, and after them a table of each
// row beside its floor (module / floor, above 1 the module is faster) and
// of each implementation's growth from 1 to 8 threads.
//
//   build/bench/registry_reads_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_registrar.h"
#include "free_cores.h"
#include "registrar/component_record.h"
#include "vksutils/vksutils.h"

namespace {

constexpr uint32_t k_Components = 20001;
// Both enumerations ask for this many records at a time, so the module and the floor take their
// locks over batches of the same size.
constexpr ULONG k_Batch = 16;
constexpr int k_Sizes[] = {10, 100, 1000, 10000};
constexpr int k_ThreadCounts[] = {1, 2, 4, 8};
constexpr int k_SizeThreads = 8;

// These two names become part of the benchmark names and of the keys under which RatioReporter
// looks the rates up, so registration and tables must share them.
constexpr char k_Module[] = "vks Registrar";
constexpr char k_Floor[] = "floor shared_mutex + unordered_map";

GUID identifierOf(uint32_t i) { return benchIdentifierOf(i); }

// Even numbers are data dictionaries (name, file name, prefix), odd ones
// object experts (name, file name), as a product brings one of each.
_vksComponentType typeOf(uint32_t i) { return i % 2 == 0 ? vksDataDictionary : vksObjectExpert; }

// The even numbers below n: 5 for n = 10, and 10,001 for n = 20,001, where the last index, 20,000,
// is even too.
uint32_t dictionariesAmong(uint32_t n) { return (n + 1) / 2; }

// Owns the strings a record points into. The text is plain ASCII, so widening it character by
// character is enough.
struct Texts {
    explicit Texts(uint32_t i) {
        const std::string n = std::to_string(i);
        const std::string stem = typeOf(i) == vksDataDictionary ? "dictionary" : "expert";
        for (char c : stem + n) name.push_back(static_cast<char16_t>(c));
        for (char c : "/c/zq-rt/system/" + stem + n + ".out") {
            fileName.push_back(static_cast<char16_t>(c));
        }
    }
    std::u16string name, fileName, prefix = u"dd";
};

// The record borrows its strings from texts, so it may be used only while that Texts lives and is
// unchanged; it must not be passed to vksutilsFreeComponent2. The memset leaves the fields not set
// below at zero, the prefix of an object expert among them.
_vksComponent2 recordOf(uint32_t i, Texts& texts) {
    _vksComponent2 record;
    memset(&record, 0, sizeof record);
    record.size = k_ComponentRecordSize;
    record.type = typeOf(i);
    record.revision = record.type == vksDataDictionary ? 2 : 3;
    record.identifier = identifierOf(i);
    record.name = &texts.name[0];
    record.fileName = &texts.fileName[0];
    if (record.type == vksDataDictionary) record.detail.dictionary.prefix = &texts.prefix[0];
    return record;
}

// Hashes all 16 bytes of the identifier, so that identifiers differing in just one half still get
// different input to the hash.
struct GuidHash {
    size_t operator()(const GUID& id) const noexcept {
        uint64_t low;
        // Data4 is an array of bytes; memcpy reads it as one integer without breaking alignment or
        // aliasing rules.
        memcpy(&low, id.Data4, sizeof low);
        return std::hash<uint64_t>()((uint64_t{id.Data1} << 32 | id.Data2 << 16 | id.Data3) ^
                                     (low * 0x9E3779B97F4A7C15ull));
    }
};

// The floor.
class FloorRegistry {
public:
    explicit FloorRegistry(uint32_t n) {
        m_records.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            Texts texts(i);
            const _vksComponent2 source = recordOf(i, texts);
            // operator[] creates the entry and the copy fills it in place. The copy must be deep,
            // because the strings of source die with texts at the end of this turn.
            CopyComponentRecord(&m_records[source.identifier], &source);
        }
    }
    ~FloorRegistry() {
        // The map's values are plain structs, so their copied strings have to be freed by hand.
        for (auto& entry : m_records) vksutilsFreeComponent2(&entry.second);
    }
    HRESULT get(const GUID& id, _vksComponent2* record) {
        // Held until the copy is done, since found points into the map.
        std::shared_lock<std::shared_mutex> hold(m_lock);
        const auto found = m_records.find(id);
        if (found == m_records.end()) return E_INVALIDARG;
        return CopyComponentRecord(record, &found->second);
    }
    // Takes identifiers only, in the map's own order, and copies no record. The hold ends on
    // return, so next() must look each identifier up again.
    std::vector<GUID> snapshot(_vksComponentType type) {
        std::shared_lock<std::shared_mutex> hold(m_lock);
        std::vector<GUID> ids;
        for (const auto& entry : m_records) {
            if (entry.second.type == type) ids.push_back(entry.first);
        }
        return ids;
    }
    // Fills up to count records from ids[*cursor...], as Next does.
    ULONG next(const std::vector<GUID>& ids, size_t* cursor, _vksComponentType type, ULONG count,
               _vksComponent2* records) {
        // One hold for the whole batch, not one per record.
        std::shared_lock<std::shared_mutex> hold(m_lock);
        ULONG filled = 0;
        while (filled < count && *cursor < ids.size()) {
            const auto found = m_records.find(ids[(*cursor)++]);
            // An identifier that is gone or has changed its type since the snapshot is passed over
            // without using up a slot. A result below count therefore means that the identifiers
            // ran out, which is what enumerateFloor stops on.
            if (found == m_records.end() || found->second.type != type) continue;
            // A failed copy does not advance filled, so the next record takes the same slot.
            if (CopyComponentRecord(&records[filled], &found->second) == S_OK) ++filled;
        }
        return filled;
    }

private:
    std::shared_mutex m_lock;
    std::unordered_map<GUID, _vksComponent2, GuidHash> m_records;
};

// Returns the registrar with one reference, taken here, that belongs to the caller; Registries
// holds it and does not release it.
IvksRegistrar2* filledRegistrar(uint32_t n) {
    BenchRegistrar* made = new BenchRegistrar();
    made->AddRef();
    for (uint32_t i = 0; i < n; ++i) {
        Texts texts(i);
        _vksComponent2 record = recordOf(i, texts);
        made->RegisterComponent(&record);
    }
    return made;
}

// Every registry the runs read, made before any clock starts and kept for
// the whole program.
struct Registries {
    std::map<uint32_t, IvksRegistrar2*> module;
    std::map<uint32_t, std::unique_ptr<FloorRegistry>> floor;
};

// The first call builds everything, and the language lets only one thread run the initializer of a
// local static. main makes that call before the runs, so the benchmark threads only read the two
// maps. The object is never deleted, so no destructor runs at exit.
Registries& registries() {
    static Registries* made = [] {
        Registries* all = new Registries;
        std::vector<uint32_t> sizes(std::begin(k_Sizes), std::end(k_Sizes));
        // The thread families read this size, the size families the four of k_Sizes, so an n
        // outside these five makes at() throw.
        sizes.push_back(k_Components);
        for (uint32_t n : sizes) {
            all->module[n] = filledRegistrar(n);
            all->floor[n].reset(new FloorRegistry(n));
        }
        return all;
    }();
    return *made;
}

// A different walk through the identifiers on each thread.
uint32_t nextIndex(uint32_t& state, uint32_t n) {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly: with an odd multiplier and an odd increment
    // the lowest one flips at each step, which for an even n would alternate strictly between
    // dictionaries and experts. Dropping eight bits avoids that. From state 1 the next state is
    // 1,015,568,748, shifted 3,967,065, and for n = 10 the index is 5.
    return (state >> 8) % n;
}

template <typename Lookup>
void lookups(benchmark::State& state, uint32_t n, Lookup lookup) {
    // Thread 0 starts from 1, thread 1 from 7,920, thread 2 from 15,839, so the threads do not ask
    // for the same identifiers in step.
    uint32_t walk = static_cast<uint32_t>(state.thread_index()) * 7919u + 1;
    for (auto _ : state) {
        _vksComponent2 record;
        // record is uninitialized until the lookup fills it, so it is freed only after S_OK; a
        // failure leaves the loop before the free.
        if (lookup(identifierOf(nextIndex(walk, n)), &record) != S_OK) {
            state.SkipWithError("lookup failed");
            break;
        }
        vksutilsFreeComponent2(&record);
    }
    // Produces the items_per_second counter that RatioReporter collects; without it the row would
    // be missing from the tables.
    state.SetItemsProcessed(state.iterations());
}

void moduleLookups(benchmark::State& state, uint32_t n) {
    // Looked up before the timed loop, so the search in the map of registries is not part of the
    // figure.
    IvksRegistrar2* registrar = registries().module.at(n);
    lookups(state, n, [registrar](const GUID& id, _vksComponent2* record) {
        return registrar->GetComponent(id, record);
    });
}

void floorLookups(benchmark::State& state, uint32_t n) {
    FloorRegistry& floor = *registries().floor.at(n);
    lookups(state, n,
            [&floor](const GUID& id, _vksComponent2* record) { return floor.get(id, record); });
}

// Frees the strings the records own, not the array, which is the caller's. The count is handed
// back so that callers can free and add up in one step.
uint32_t freeAll(_vksComponent2* records, ULONG count) {
    for (ULONG i = 0; i < count; ++i) vksutilsFreeComponent2(&records[i]);
    return count;
}

// Creates and releases its own enumerator, so the cost of both is in each timed pass. A failure to
// create one returns 0, which enumerations() reports as incomplete.
uint32_t enumerateModule(IvksRegistrar2& registrar) {
    IvksEnumComponent* enumerator = nullptr;
    if (registrar.EnumComponents(vksDataDictionary, &enumerator) != S_OK) return 0;
    _vksComponent2 batch[k_Batch];
    ULONG fetched = 0;
    uint32_t seen = 0;
    HRESULT hr;
    do {
        hr = enumerator->Next(k_Batch, batch, &fetched);
        // Runs before hr is tested, because the last batch can be short and come with a result
        // other than S_OK while still holding records to free and count.
        seen += freeAll(batch, fetched);
    } while (hr == S_OK);
    enumerator->Release();
    return seen;
}

// Takes a new snapshot on each pass, as the module's side makes a new enumerator. For 10,001
// dictionaries next() runs 626 times: 625 full batches and one of a single record. Were the number
// a multiple of 16, one more call returning 0 would end the loop.
uint32_t enumerateFloor(FloorRegistry& floor) {
    const std::vector<GUID> ids = floor.snapshot(vksDataDictionary);
    _vksComponent2 batch[k_Batch];
    size_t cursor = 0;
    uint32_t seen = 0;
    ULONG fetched;
    do {
        fetched = floor.next(ids, &cursor, vksDataDictionary, k_Batch, batch);
        seen += freeAll(batch, fetched);
    } while (fetched == k_Batch);
    return seen;
}

template <typename Enumerate>
void enumerations(benchmark::State& state, uint32_t n, Enumerate enumerate) {
    const uint32_t expected = dictionariesAmong(n);
    for (auto _ : state) {
        // Guards the rate computed below, which takes it that each pass delivered exactly this
        // many records.
        if (enumerate() != expected) {
            state.SkipWithError("enumeration incomplete");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * expected);
}

void moduleEnumerations(benchmark::State& state, uint32_t n) {
    IvksRegistrar2* registrar = registries().module.at(n);
    enumerations(state, n, [registrar] { return enumerateModule(*registrar); });
}

void floorEnumerations(benchmark::State& state, uint32_t n) {
    FloorRegistry* floor = registries().floor.at(n).get();
    enumerations(state, n, [floor] { return enumerateFloor(*floor); });
}

std::string nameOf(const char* measurement, const char* implementation) {
    return std::string(measurement) + "_" + implementation;
}

// Registers the module and the floor one after the other for each measurement, so that the rows to
// compare stand together. Nothing runs yet; main starts the runs afterwards.
void registerAll() {
    using Run = void (*)(benchmark::State&, uint32_t);
    struct Family {
        const char* measurement;
        Run module;
        Run floor;
        benchmark::TimeUnit unit;
    };
    const Family threadFamilies[] = {
        {"GetComponent", moduleLookups, floorLookups, benchmark::kNanosecond},
        {"Enumerate", moduleEnumerations, floorEnumerations, benchmark::kMillisecond},
    };
    const Family sizeFamilies[] = {
        {"GetComponentOf", moduleLookups, floorLookups, benchmark::kNanosecond},
        {"EnumerateOf", moduleEnumerations, floorEnumerations, benchmark::kMicrosecond},
    };
    for (const Family& family : threadFamilies) {
        for (const auto& [implementation, run] :
             {std::make_pair(k_Module, family.module), std::make_pair(k_Floor, family.floor)}) {
            // The lambda captures run by value because it is called after this function has
            // returned and its local arrays are gone.
            benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
                nameOf(family.measurement, implementation).c_str(),
                [run](benchmark::State& state) { run(state, k_Components); });
            for (int threads : k_ThreadCounts) b->Threads(threads);
            // With real time the rate is items over elapsed time. CPU time would hide the time
            // threads spend waiting for a lock, which is what these runs are to show.
            b->UseRealTime()->Unit(family.unit);
        }
    }
    for (const Family& family : sizeFamilies) {
        for (const auto& [implementation, run] :
             {std::make_pair(k_Module, family.module), std::make_pair(k_Floor, family.floor)}) {
            benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
                nameOf(family.measurement, implementation).c_str(), [run](benchmark::State& state) {
                    run(state, static_cast<uint32_t>(state.range(0)));
                });
            // The argument comes back as the text of run_name.args, which sizeTable matches with
            // std::to_string(n).
            for (int n : k_Sizes) b->Arg(n);
            b->Threads(k_SizeThreads)->UseRealTime()->Unit(family.unit);
        }
    }
}

// Keeps each run's rate (the median with --benchmark_repetitions) for the
// tables printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Repetitions of one run share a key, so a later one replaces an earlier one, and the median,
    // reported after them, is what remains. Other aggregates, such as the mean, must be left out
    // or they would overwrite it.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const auto rate = run.counters.find("items_per_second");
            // A failed run leaves no entry, and the tables show dashes for it.
            if (run.error_occurred || rate == run.counters.end()) continue;
            m_rates[keyOf(run.run_name.function_name, run.run_name.args, run.threads)] =
                rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        threadTable("GetComponent", "lookups", "20,001 components");
        threadTable("Enumerate", "records", "the 10,001 dictionaries of 20,001 components");
        sizeTable("GetComponentOf", "lookups");
        sizeTable("EnumerateOf", "records");
    }

private:
    // The 8-thread lookup among 100 components has the key "GetComponentOf_vks Registrar|100|8";
    // the thread families take no argument, so theirs has an empty middle part, as in
    // "GetComponent_vks Registrar||4".
    static std::string keyOf(const std::string& function, const std::string& args,
                             int64_t threads) {
        return function + "|" + args + "|" + std::to_string(threads);
    }

    double rate(const char* measurement, const char* implementation, const std::string& args,
                int64_t threads) const {
        const auto found = m_rates.find(keyOf(nameOf(measurement, implementation), args, threads));
        // 0 stands for a run that failed or was filtered out on the command line.
        return found == m_rates.end() ? 0.0 : found->second;
    }

    // Prints three cells, closing bar included, and no line end, so that threadTable can add its
    // growth cells. Needing both rates above 0 also keeps the division from meeting a zero.
    static void ratioCells(double module, double floor) {
        if (module <= 0 || floor <= 0) {
            printf(" - | - | - |");
            return;
        }
        printf(" %.2f M/s | %.2f M/s | %.2f |", module / 1e6, floor / 1e6, module / floor);
    }

    void threadTable(const char* measurement, const char* items, const char* what) const {
        printf(
            "\n%s over %s, %s per second in total (module / floor above 1: the module is "
            "faster; growth: the rate over that of 1 thread)\n\n",
            measurement, what, items);
        printf("| threads | module | floor | module / floor | module growth | floor growth |\n");
        printf("|---|---|---|---|---|---|\n");
        // The base of the growth columns: 10 M/s on 1 thread and 40 M/s on 8 print as 4.00x.
        // Without the 1-thread run the growth prints as 0.00x.
        const double moduleOne = rate(measurement, k_Module, "", 1);
        const double floorOne = rate(measurement, k_Floor, "", 1);
        for (int threads : k_ThreadCounts) {
            const double module = rate(measurement, k_Module, "", threads);
            const double floor = rate(measurement, k_Floor, "", threads);
            printf("| %d |", threads);
            ratioCells(module, floor);
            printf(" %.2fx | %.2fx |\n", moduleOne > 0 ? module / moduleOne : 0.0,
                   floorOne > 0 ? floor / floorOne : 0.0);
        }
    }

    void sizeTable(const char* measurement, const char* items) const {
        printf("\n%s on %d threads by registry size, %s per second in total\n\n", measurement,
               k_SizeThreads, items);
        printf("| components | module | floor | module / floor |\n|---|---|---|---|\n");
        for (int n : k_Sizes) {
            printf("| %d |", n);
            ratioCells(rate(measurement, k_Module, std::to_string(n), k_SizeThreads),
                       rate(measurement, k_Floor, std::to_string(n), k_SizeThreads));
            printf("\n");
        }
    }

    std::map<std::string, double> m_rates;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so whatever is left is a mistake in the command
    // line.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Sampled before the registries are filled and the benchmark threads start, so that this
    // program's own work does not count as load.
    const FreeCores cores = measureFreeCores();
    if (cores.idle >= 0) {
        printf("free cores: %.1f idle of the %d this process may use\n", cores.idle, cores.allowed);
        // In the JSON's context too, for the report beside the rows of 8 threads.
        char idle[32];
        snprintf(idle, sizeof idle, "%.1f", cores.idle);
        benchmark::AddCustomContext("free_cores", idle);
        benchmark::AddCustomContext("allowed_cores", std::to_string(cores.allowed));
    } else {
        printf("free cores: unknown (/proc/stat unreadable), %d allowed\n", cores.allowed);
    }
    // Called for its effect: it fills the registries here, on one thread and outside the timed
    // loops.
    registries();
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
