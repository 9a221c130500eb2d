// Idle time of the allowed cores from two samples of /proc/stat.

#include "free_cores.h"

#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <map>

namespace {

// Counts as /proc/stat gives them, running up since boot, so one sample means nothing and only the
// difference of two is used.
struct Ticks {
    unsigned long long idle = 0;
    unsigned long long total = 0;
};

// The ticks of every "cpuN" line, by N.
std::map<int, Ticks> sample() {
    std::map<int, Ticks> cores;
    FILE* stat = fopen("/proc/stat", "r");
    if (stat == nullptr) return cores;
    char line[512];
    while (fgets(line, sizeof line, stat) != nullptr) {
        int core = 0;
        unsigned long long v[8] = {};
        // Five conversions are the number after "cpu" and the first four counts, the fourth of
        // them idle; later counts a line lacks stay 0.
        if (sscanf(line, "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &core, &v[0], &v[1],
                   &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]) < 5) {
            continue;
        }
        Ticks& ticks = cores[core];
        ticks.idle = v[3] + v[4];  // idle and iowait
        for (unsigned long long part : v) ticks.total += part;
    }
    fclose(stat);
    return cores;
}

}  // namespace

FreeCores measureFreeCores() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    // idle stays -1 unless the mask and both samples could be read.
    FreeCores answer{0, -1.0};
    if (sched_getaffinity(0, sizeof mask, &mask) != 0) return answer;
    answer.allowed = CPU_COUNT(&mask);
    const std::map<int, Ticks> before = sample();
    usleep(500 * 1000);
    const std::map<int, Ticks> after = sample();
    if (before.empty() || after.empty()) return answer;
    answer.idle = 0;
    for (const auto& entry : after) {
        const auto earlier = before.find(entry.first);
        // A core that came online between the samples has no earlier counts to subtract.
        if (!CPU_ISSET(entry.first, &mask) || earlier == before.end()) continue;
        const unsigned long long total = entry.second.total - earlier->second.total;
        if (total == 0) continue;
        // Adds the core's idle share: 25 idle ticks out of 50 add 0.5, so two such cores make 1.0.
        answer.idle += static_cast<double>(entry.second.idle - earlier->second.idle) / total;
    }
    return answer;
}
