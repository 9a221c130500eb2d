// How many of the cores this process may run on were idle just before the
// benchmarks started: a figure of 8 threads means little on a machine whose
// other work leaves fewer cores than that.
#ifndef VKS_BENCH_REGISTRY_READS_FREE_CORES_H
#define VKS_BENCH_REGISTRY_READS_FREE_CORES_H

struct FreeCores {
    int allowed;  // the cores of the process's affinity mask
    double idle;  // how many of them were idle, on average, over the sample
};

// Samples /proc/stat over about half a second.  idle is negative when the
// file cannot be read.
FreeCores measureFreeCores();

#endif  // VKS_BENCH_REGISTRY_READS_FREE_CORES_H
