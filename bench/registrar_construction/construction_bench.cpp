// Constructing the registrar that callers receive, the file-backed registrar
// of this platform, over generated installed bases (installed_base.h):
//
//   FirstMerge/N                N product files of a dictionary and an
//                               object expert each, no registration file
//                               yet: the defaults, then every product
//   UnchangedMerge/N            the same after a first merge, no product
//                               touched: every start of the store
//   FirstMergeOneProduct/n      one product file of n components
//   UnchangedMergeOneProduct/n
//
// The counters are listed in measured_construction.h; tool_bench.cpp adds
// `vkstool components` over 10,000 products to the groups of N = 10,000.
// Every base lives under a temporary root that is removed at exit.
//
//   build/bench/registrar_construction_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include "installed_base.h"
#include "measured_construction.h"

namespace construction_bench {

namespace {

struct Series {
    const char* name;
    const InstalledBase& (*base)(int size);
    Start start;
    const char* perUnit;
    int from;
    int to;
};

const Series k_Series[] = {
    {"FirstMerge_vks Registrar", InstalledBase::ofProducts, Start::WithoutRegistrationFile,
     "per_product", 10, 10000},
    {"UnchangedMerge_vks Registrar", InstalledBase::ofProducts, Start::FromFirstMerge,
     "per_product", 10, 10000},
    {"FirstMergeOneProduct_vks Registrar", InstalledBase::ofOneProduct,
     Start::WithoutRegistrationFile, "per_component", 1000, 1000000},
    {"UnchangedMergeOneProduct_vks Registrar", InstalledBase::ofOneProduct, Start::FromFirstMerge,
     "per_component", 1000, 1000000},
};

// Each series grows tenfold a step.  A construction over a million
// components runs once, whatever repetitions the command line asks for.
const bool s_registered = [] {
    for (const Series& series : k_Series) {
        for (int n = series.from; n <= series.to; n *= 10) {
            benchmark::internal::Benchmark* run =
                benchmark::RegisterBenchmark(series.name, [series, n](benchmark::State& state) {
                    measureConstructions(state, series.base(n), series.start, series.perUnit, n);
                });
            run->Arg(n)->Unit(benchmark::kMillisecond);
            if (n >= 1000000) run->Iterations(1)->Repetitions(1);
        }
    }
    return true;
}();

}  // namespace

}  // namespace construction_bench

BENCHMARK_MAIN();
