// path::matchWildcard beside fnmatch (flags 0; for patterns without "[" and
// "\" the two agree).
//
//   FileName/*     "*.vkr" against a typical registration-file name
//   ManyStars/N    "*a" forty times, then "*b", against N letters "a": a
//                  matcher that tries every placement of its stars would
//                  never finish; the time of matchWildcard grows with N alone
//                  (the _BigO line)
//   LongPattern/N  a 300-character pattern (several words of states)
//   FindFiles      one listing of a directory of 200 entries by "*.vkr"

#include <benchmark/benchmark.h>
#include <fnmatch.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/osdep/path.h"
#include "zqrt/zqrt_fs.h"

namespace {

namespace path = zq::vyn::osdep::path;

const char k_Name[] = "zq-product-dictionary-2024.vkr";

void FileName_vks(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(path::matchWildcard("*.vkr", k_Name));
}
BENCHMARK(FileName_vks);

void FileName_fnmatch(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(fnmatch("*.vkr", k_Name, 0));
}
BENCHMARK(FileName_fnmatch);

std::string manyStars() {
    std::string pattern;
    for (int i = 0; i < 40; ++i) pattern += "*a";
    return pattern + "*b";
}

void ManyStars_vks(benchmark::State& state) {
    const std::string pattern = manyStars();
    const std::string name(static_cast<size_t>(state.range(0)), 'a');
    for (auto _ : state) {
        benchmark::DoNotOptimize(path::matchWildcard(pattern.c_str(), name.c_str()));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ManyStars_vks)->RangeMultiplier(4)->Range(64, 16384)->Complexity();

void ManyStars_fnmatch(benchmark::State& state) {
    const std::string pattern = manyStars();
    const std::string name(static_cast<size_t>(state.range(0)), 'a');
    for (auto _ : state) benchmark::DoNotOptimize(fnmatch(pattern.c_str(), name.c_str(), 0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ManyStars_fnmatch)->RangeMultiplier(4)->Range(64, 16384)->Complexity();

void LongPattern_vks(benchmark::State& state) {
    std::string pattern;
    for (int i = 0; i < 100; ++i) pattern += "a?*";
    const std::string name(static_cast<size_t>(state.range(0)), 'a');
    for (auto _ : state) {
        benchmark::DoNotOptimize(path::matchWildcard(pattern.c_str(), name.c_str()));
    }
}
BENCHMARK(LongPattern_vks)->Arg(256)->Arg(1024);

void FindFiles(benchmark::State& state) {
    std::string root = (std::filesystem::temp_directory_path() / "vksbench-XXXXXX").string();
    if (mkdtemp(root.data()) == nullptr) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    std::filesystem::create_directories(root + "/c/zq-rt/system");
    for (int i = 0; i < 200; ++i) {
        std::ofstream(root + "/c/zq-rt/system/product" + std::to_string(i) +
                      (i % 2 ? ".vkr" : ".ini"));
    }
    zqrtSetRoot(root.c_str());
    const zq::vyn::WideString pattern(u"/c/zq-rt/system/*.vkr");
    for (auto _ : state) benchmark::DoNotOptimize(path::findFiles(pattern));
    zqrtSetRoot("");
    std::filesystem::remove_all(root);
}
BENCHMARK(FindFiles)->Name("FindFiles_vks");

}  // namespace

BENCHMARK_MAIN();
