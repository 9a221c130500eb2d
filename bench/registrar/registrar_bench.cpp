// GetComponent and a full enumeration over 10,000 registered data
// dictionaries, on 1 and on 8 threads, beside the plain peer: a std::map
// guarded by a std::mutex that answers the same questions with the same
// deep copies (CopyComponentRecord) and walks a snapshot of identifiers the
// same way.  The ratio of the two is the cost of the registrar's lock, its
// interface calls and its Scan hook.
//
// RegisterAll/N, GetComponentAt/N and EnumerateAll/N grow the same work
// from 10 to 100,000 components: every record registered into an empty
// registrar one call at a time, in the scattered order of created
// identifiers (counter heap_per_component: the heap the filled registrar
// holds, per component; peak_heap_per_component: the most it held on the
// way, per component); one lookup among n; and one full enumeration.  The
// registry is searched in time logarithmic in n and a registration moves at
// most one block of entries, so registering all n grows as n log n (the
// fitted exponent a little above 1), a lookup as log n and an enumeration as
// n; beyond the caches each grows faster by the misses of the records' own
// heap, which the std::map peer pays as well.
//
//   build/bench/registrar_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "bench_registrar.h"
#include "foundation/guid_order.h"
#include "heap_counter.h"
#include "registrar/component_record.h"
#include "vksutils/vksutils.h"

namespace {

constexpr uint32_t k_Components = 10000;

GUID identifierOf(uint32_t i) { return benchIdentifierOf(i); }

// The texts of a realistic dictionary record.
struct Texts {
    explicit Texts(uint32_t i) {
        const std::string n = std::to_string(i);
        for (char c : "dictionary" + n) name.push_back(static_cast<char16_t>(c));
        for (char c : "/c/zq-rt/system/dd" + n + ".out")
            fileName.push_back(static_cast<char16_t>(c));
        prefix = u"dd";
    }
    std::u16string name, fileName, prefix;
};

_vksComponent2 recordOf(uint32_t i, Texts& texts) {
    _vksComponent2 record;
    memset(&record, 0, sizeof record);
    record.size = k_ComponentRecordSize;
    record.revision = 2;
    record.type = vksDataDictionary;
    record.identifier = identifierOf(i);
    record.name = &texts.name[0];
    record.fileName = &texts.fileName[0];
    record.detail.dictionary.prefix = &texts.prefix[0];
    return record;
}

// The records of n components, made before any clock runs.
std::vector<Texts> textsOf(uint32_t n) {
    std::vector<Texts> texts;
    texts.reserve(n);
    for (uint32_t i = 0; i < n; ++i) texts.emplace_back(i);
    return texts;
}

BenchRegistrar* filledRegistrar(std::vector<Texts>& texts) {
    BenchRegistrar* made = new BenchRegistrar();
    made->AddRef();
    for (uint32_t i = 0; i < texts.size(); ++i) {
        _vksComponent2 record = recordOf(i, texts[i]);
        made->RegisterComponent(&record);
    }
    return made;
}

IvksRegistrar2* sharedRegistrar() {
    static IvksRegistrar2* registrar = [] {
        std::vector<Texts> texts = textsOf(k_Components);
        return static_cast<IvksRegistrar2*>(filledRegistrar(texts));  // kept for the whole run
    }();
    return registrar;
}

// The peer: the same records in a std::map under a std::mutex.
class MapRegistry {
public:
    MapRegistry() {
        std::vector<Texts> texts = textsOf(k_Components);
        fill(texts);
    }
    explicit MapRegistry(std::vector<Texts>& texts) { fill(texts); }
    ~MapRegistry() {
        for (auto& entry : m_records) vksutilsFreeComponent2(&entry.second);
    }
    HRESULT get(const GUID& id, _vksComponent2* record) {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_records.find(id);
        if (found == m_records.end()) return E_INVALIDARG;
        return CopyComponentRecord(record, &found->second);
    }
    std::vector<GUID> snapshot() {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<GUID> ids;
        ids.reserve(m_records.size());
        for (const auto& entry : m_records) ids.push_back(entry.first);
        return ids;
    }
    HRESULT getOfType(const GUID& id, _vksComponentType type, _vksComponent2* record) {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_records.find(id);
        if (found == m_records.end() || found->second.type != type) return S_FALSE;
        return CopyComponentRecord(record, &found->second);
    }

private:
    void fill(std::vector<Texts>& texts) {
        for (uint32_t i = 0; i < texts.size(); ++i) {
            const _vksComponent2 source = recordOf(i, texts[i]);
            CopyComponentRecord(&m_records[source.identifier], &source);
        }
    }

    std::mutex m_lock;
    std::map<GUID, _vksComponent2> m_records;
};

MapRegistry& sharedMap() {
    static MapRegistry* map = new MapRegistry();
    return *map;
}

// A different walk through the identifiers on each thread.
uint32_t nextIndex(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state % k_Components;
}

void BM_GetComponent_Registrar(benchmark::State& state) {
    IvksRegistrar2* registrar = sharedRegistrar();
    uint32_t walk = static_cast<uint32_t>(state.thread_index()) + 1;
    for (auto _ : state) {
        _vksComponent2 record;
        if (registrar->GetComponent(identifierOf(nextIndex(walk)), &record) != S_OK) {
            state.SkipWithError("lookup failed");
            break;
        }
        vksutilsFreeComponent2(&record);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetComponent_Registrar)
    ->Name("GetComponent_vks Registrar")
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();

void BM_GetComponent_StdMap(benchmark::State& state) {
    MapRegistry& map = sharedMap();
    uint32_t walk = static_cast<uint32_t>(state.thread_index()) + 1;
    for (auto _ : state) {
        _vksComponent2 record;
        if (map.get(identifierOf(nextIndex(walk)), &record) != S_OK) {
            state.SkipWithError("lookup failed");
            break;
        }
        vksutilsFreeComponent2(&record);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetComponent_StdMap)
    ->Name("GetComponent_std::map + std::mutex")
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();

// One full enumeration: every record copied, then freed; the records seen.
uint32_t enumerateAll(IvksRegistrar2& registrar) {
    IvksEnumComponent* enumerator = nullptr;
    if (registrar.EnumComponents(vksDataDictionary, &enumerator) != S_OK) return 0;
    _vksComponent2 batch[16];
    ULONG fetched = 0;
    uint32_t seen = 0;
    HRESULT hr;
    do {
        hr = enumerator->Next(16, batch, &fetched);
        for (ULONG i = 0; i < fetched; ++i) vksutilsFreeComponent2(&batch[i]);
        seen += fetched;
    } while (hr == S_OK);
    enumerator->Release();
    return seen;
}

uint32_t enumerateAll(MapRegistry& map) {
    const std::vector<GUID> ids = map.snapshot();
    uint32_t seen = 0;
    for (const GUID& id : ids) {
        _vksComponent2 record;
        if (map.getOfType(id, vksDataDictionary, &record) == S_OK) {
            vksutilsFreeComponent2(&record);
            ++seen;
        }
    }
    return seen;
}

template <typename Registry>
void enumerateRuns(benchmark::State& state, Registry& registry, uint32_t components) {
    for (auto _ : state) {
        if (enumerateAll(registry) != components) {
            state.SkipWithError("enumeration incomplete");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * components);
}

void BM_Enumerate_Registrar(benchmark::State& state) {
    enumerateRuns(state, *sharedRegistrar(), k_Components);
}
BENCHMARK(BM_Enumerate_Registrar)
    ->Name("Enumerate_vks Registrar")
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Enumerate_StdMap(benchmark::State& state) {
    enumerateRuns(state, sharedMap(), k_Components);
}
BENCHMARK(BM_Enumerate_StdMap)
    ->Name("Enumerate_std::map + std::mutex")
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// glibc keeps the small blocks a release frees apart, and merges them all
// on the next request for a large block: after freeing a filled registry,
// the first registration that asks for a block of entries would pay for
// the whole release.  One large request made here, outside the clock,
// charges that merge to the release it belongs to.
void settleFreedHeap() {
    void* large = malloc(64 * 1024);
    benchmark::DoNotOptimize(large);
    free(large);
}

// Registering n components into an empty registry that fill(texts) makes,
// and what the filled one holds on the heap per component (the records'
// texts made beforehand are not counted); release(registry) frees it.
template <typename Fill, typename Release>
void registerRuns(benchmark::State& state, Fill fill, Release release) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    std::vector<Texts> texts = textsOf(n);
    double heap = 0;
    double peak = 0;
    for (auto _ : state) {
        const int64_t before = benchLiveHeapBytes();
        benchResetPeakHeap();
        auto* registry = fill(texts);
        heap = static_cast<double>(benchLiveHeapBytes() - before);
        peak = static_cast<double>(benchPeakHeapBytes() - before);
        state.PauseTiming();
        release(registry);
        settleFreedHeap();
        state.ResumeTiming();
    }
    state.counters["heap_per_component"] = heap / n;
    state.counters["peak_heap_per_component"] = peak / n;
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_RegisterAll_Registrar(benchmark::State& state) {
    registerRuns(state, filledRegistrar, [](BenchRegistrar* registrar) { registrar->Release(); });
}

void BM_RegisterAll_StdMap(benchmark::State& state) {
    registerRuns(
        state, [](std::vector<Texts>& texts) { return new MapRegistry(texts); },
        [](MapRegistry* map) { delete map; });
}

// The sizes every series runs over.
void sizeRange(benchmark::internal::Benchmark* b) {
    for (int n : {10, 100, 1000, 10000, 100000}) b->Arg(n);
}

void scalingRange(benchmark::internal::Benchmark* b) {
    sizeRange(b);
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_RegisterAll_Registrar)->Name("RegisterAll_vks Registrar")->Apply(scalingRange);
BENCHMARK(BM_RegisterAll_StdMap)->Name("RegisterAll_std::map + std::mutex")->Apply(scalingRange);

// One lookup among n components, walking them in a scattered order.
template <typename Lookup>
void lookupRuns(benchmark::State& state, Lookup lookup) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    uint32_t walk = 1;
    for (auto _ : state) {
        walk = walk * 1664525u + 1013904223u;
        _vksComponent2 record;
        if (lookup(identifierOf(walk % n), &record) != S_OK) {
            state.SkipWithError("lookup failed");
            break;
        }
        vksutilsFreeComponent2(&record);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GetComponentAt_Registrar(benchmark::State& state) {
    std::vector<Texts> texts = textsOf(static_cast<uint32_t>(state.range(0)));
    BenchRegistrar* registrar = filledRegistrar(texts);
    lookupRuns(state, [&](const GUID& id, _vksComponent2* record) {
        return registrar->GetComponent(id, record);
    });
    registrar->Release();
}

void BM_GetComponentAt_StdMap(benchmark::State& state) {
    std::vector<Texts> texts = textsOf(static_cast<uint32_t>(state.range(0)));
    MapRegistry map(texts);
    lookupRuns(state, [&](const GUID& id, _vksComponent2* record) { return map.get(id, record); });
}

BENCHMARK(BM_GetComponentAt_Registrar)->Name("GetComponentAt_vks Registrar")->Apply(sizeRange);
BENCHMARK(BM_GetComponentAt_StdMap)->Name("GetComponentAt_std::map + std::mutex")->Apply(sizeRange);

// One full enumeration of n components.
void BM_EnumerateAll_Registrar(benchmark::State& state) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    std::vector<Texts> texts = textsOf(n);
    BenchRegistrar* registrar = filledRegistrar(texts);
    enumerateRuns(state, *static_cast<IvksRegistrar2*>(registrar), n);
    registrar->Release();
}

void BM_EnumerateAll_StdMap(benchmark::State& state) {
    const uint32_t n = static_cast<uint32_t>(state.range(0));
    std::vector<Texts> texts = textsOf(n);
    MapRegistry map(texts);
    enumerateRuns(state, map, n);
}
BENCHMARK(BM_EnumerateAll_Registrar)->Name("EnumerateAll_vks Registrar")->Apply(scalingRange);
BENCHMARK(BM_EnumerateAll_StdMap)->Name("EnumerateAll_std::map + std::mutex")->Apply(scalingRange);

}  // namespace

BENCHMARK_MAIN();
