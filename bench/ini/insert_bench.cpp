// A document built by n sets in random key order, as a merge builds the
// registration document: sorted, unique entries, every key new.  Over n = 10
// to 1,000,000 entries, each case reports the time per entry (items/s), which
// stays flat when one set costs the same in a large document as in a small
// one; the report fits time = a * n^k.
//
//   InsertOneSection_<doc>/n  n keys into one section
//   InsertSections_<doc>/n    one key into each of n sections (the section
//                             list grows instead)
//   LookupAfterInserts_<doc>/n  every key of the one-section document looked
//                             up once more, in another random order
//   WalkAfterInserts_<doc>/n  every entry of that document by position
//                             (IniGetEntryName), as the registrar walks
//
// <doc> is "vks sorted" (IniNew(1), the registrar's document) or "vks
// unsorted" (IniNew(0): a set appends, after a lookup of the key), beside
// "std::map", a map ordered without regard to case that is filled with the
// same keys.  Building includes disposing of the document.
//
//   build/bench/ini_insert_bench --benchmark_filter='/100000$'

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <strings.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ini/ini.h"

namespace {

// n distinct keys of the shape of component names, in random order.
const std::vector<std::string>& keysOf(size_t n, unsigned seed) {
    static std::map<std::pair<size_t, unsigned>, std::vector<std::string>> s_keys;
    std::vector<std::string>& keys = s_keys[{n, seed}];
    if (!keys.empty()) return keys;
    std::mt19937 random(seed);
    keys.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        char text[40];
        snprintf(text, sizeof text, "Component%08X%04X", static_cast<unsigned>(random()),
                 static_cast<unsigned>(i & 0xFFFF));
        keys.emplace_back(text);
    }
    std::shuffle(keys.begin(), keys.end(), random);
    return keys;
}

constexpr char k_Section[] = "VKRContentsSection";
constexpr char k_Value[] = "/c/zq-rt/system/product.vkr";

IniHandle* buildOneSection(int32_t sorted, const std::vector<std::string>& keys) {
    IniHandle* handle = IniNew(sorted);
    for (const std::string& key : keys) IniSetRawString(handle, k_Section, key.c_str(), k_Value);
    return handle;
}

void insertOneSection(benchmark::State& state, int32_t sorted) {
    const std::vector<std::string>& keys = keysOf(static_cast<size_t>(state.range(0)), 1);
    for (auto _ : state) {
        IniHandle* handle = buildOneSection(sorted, keys);
        benchmark::DoNotOptimize(handle);
        IniDispose(handle);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void insertSections(benchmark::State& state, int32_t sorted) {
    const std::vector<std::string>& keys = keysOf(static_cast<size_t>(state.range(0)), 2);
    for (auto _ : state) {
        IniHandle* handle = IniNew(sorted);
        for (const std::string& key : keys)
            IniSetRawString(handle, key.c_str(), "FileName", k_Value);
        benchmark::DoNotOptimize(handle);
        IniDispose(handle);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void lookupAfterInserts(benchmark::State& state, int32_t sorted) {
    const size_t n = static_cast<size_t>(state.range(0));
    IniHandle* handle = buildOneSection(sorted, keysOf(n, 1));
    std::vector<std::string> order = keysOf(n, 1);
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    size_t found = 0;
    for (auto _ : state) {
        for (const std::string& key : order)
            found += IniEntryExists(handle, k_Section, key.c_str()) == 1;
    }
    if (found != state.iterations() * n) state.SkipWithError("keys are missing");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    IniDispose(handle);
}

void walkAfterInserts(benchmark::State& state, int32_t sorted) {
    const size_t n = static_cast<size_t>(state.range(0));
    IniHandle* handle = buildOneSection(sorted, keysOf(n, 1));
    size_t bytes = 0;
    for (auto _ : state) {
        const int32_t count = IniGetNumEntries(handle, k_Section);
        for (int32_t position = 1; position <= count; ++position) {
            const char* key = nullptr;
            if (IniGetEntryName(handle, k_Section, position, &key) == 1)
                bytes += static_cast<unsigned char>(key[9]);
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    IniDispose(handle);
}

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

void insertMap(benchmark::State& state) {
    const std::vector<std::string>& keys = keysOf(static_cast<size_t>(state.range(0)), 1);
    for (auto _ : state) {
        std::map<std::string, std::string, NoCaseLess> map;
        for (const std::string& key : keys) map[key] = k_Value;
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sizes(benchmark::internal::Benchmark* benchmark) {
    for (int64_t n = 10; n <= 1000000; n *= 10) benchmark->Arg(n);
    benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(insertOneSection, sorted, 1)->Name("InsertOneSection_vks sorted")->Apply(sizes);
BENCHMARK_CAPTURE(insertOneSection, unsorted, 0)
    ->Name("InsertOneSection_vks unsorted")
    ->Apply(sizes);
BENCHMARK(insertMap)->Name("InsertOneSection_std::map")->Apply(sizes);
BENCHMARK_CAPTURE(insertSections, sorted, 1)->Name("InsertSections_vks sorted")->Apply(sizes);
BENCHMARK_CAPTURE(insertSections, unsorted, 0)->Name("InsertSections_vks unsorted")->Apply(sizes);
BENCHMARK_CAPTURE(lookupAfterInserts, sorted, 1)
    ->Name("LookupAfterInserts_vks sorted")
    ->Apply(sizes);
BENCHMARK_CAPTURE(walkAfterInserts, sorted, 1)->Name("WalkAfterInserts_vks sorted")->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
