// The least a construction over an installed base must do, timed in the
// same run as the construction itself so that the two can be compared:
//
//   unchanged construction  read "vks.vkr" whole and split it into lines,
//                           list the system directory, stat each product
//                           file once (relative to the directory)
//   first construction      read every product file whole, write the
//                           registration file's bytes to a file and sync it
//
// Host calls only, with no module code: the floor is the file system's share.
#ifndef VKS_BENCH_REGISTRAR_CONSTRUCTION_CONSTRUCTION_FLOOR_H
#define VKS_BENCH_REGISTRAR_CONSTRUCTION_CONSTRUCTION_FLOOR_H

#include "installed_base.h"
#include "measured_construction.h"

namespace construction_bench {

// Seconds of one run of the floor for that start over the base, whose
// registration file holds the bytes a construction leaves.  The median of
// runs runs.
double floorSeconds(const InstalledBase& base, Start start, int runs);

}  // namespace construction_bench

#endif  // VKS_BENCH_REGISTRAR_CONSTRUCTION_CONSTRUCTION_FLOOR_H
