// Constructions of the registrar over one installed base, each measured
// apart from the work around it (removing the registration file before a
// first merge, releasing the registrar after), and the counters they add up
// to:
//
//   per_product, per_component  seconds of one construction per unit
//   vkr_opens                   opens of "vks.vkr" per construction
//   vkr_replacements            files renamed over it per construction
//   written_MB                  bytes handed to write() per construction
//   written_to_file             those bytes over the size of the file left
//   heap_per_component          the most the heap grew during a construction
//   held_heap_per_component     what the constructed registrar holds
//   (both per component of the product files)
//   peak_heap_to_file           the first of them over the size of the file left
//   held_heap_to_file           the second over the same
//   floor_ms                    the least such a construction must do
//                               (construction_floor.h), timed in the run
//   to_floor                    one construction over that floor
#ifndef VKS_BENCH_REGISTRAR_CONSTRUCTION_MEASURED_CONSTRUCTION_H
#define VKS_BENCH_REGISTRAR_CONSTRUCTION_MEASURED_CONSTRUCTION_H

#include <benchmark/benchmark.h>

#include "installed_base.h"

namespace construction_bench {

enum class Start {
    WithoutRegistrationFile,  // a first merge: defaults, then every product
    FromFirstMerge,           // the file of a first merge, no product touched
};

// Runs the benchmark's loop; units is the number of products or components
// that per_unit divides by.
void measureConstructions(benchmark::State& state, const InstalledBase& base, Start start,
                          const char* perUnit, int units);

}  // namespace construction_bench

#endif  // VKS_BENCH_REGISTRAR_CONSTRUCTION_MEASURED_CONSTRUCTION_H
