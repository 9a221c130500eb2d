/*
 * Replays with bare host calls the file work that a construction cannot avoid, and times it. The
 * start picks one of two workloads, and each run opens the system directory afresh and reaches the
 * products through that one descriptor. Both workloads leave a total in a volatile sink, and the
 * caller gets the median of the timed runs in seconds.
 */
#include "construction_floor.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace construction_bench {

namespace {

using Clock = std::chrono::steady_clock;

// Sizes the buffer from fstat, then reads until it is full, since one read may return less than
// asked. A file that cannot be opened gives an empty string, the same as an empty file.
std::string readWhole(int directory, const char* name) {
    std::string bytes;
    const int fd = openat(directory, name, O_RDONLY);
    if (fd < 0) return bytes;
    struct stat info;
    if (fstat(fd, &info) == 0) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = read(fd, &bytes[done], bytes.size() - done);
            if (got <= 0) break;
            done += static_cast<size_t>(got);
        }
        // Drops the zero bytes left at the end when the file ended early or a read failed.
        bytes.resize(done);
    }
    close(fd);
    return bytes;
}

bool isProductName(const char* name) {
    const size_t length = strlen(name);
    // The length test keeps the subtraction from running below zero and rejects a bare ".vkr". The
    // registration file shares the suffix but is no product.
    return length > 4 && strcmp(name + length - 4, ".vkr") == 0 && strcmp(name, "vks.vkr") != 0;
}

// Every product name of the directory, through its descriptor.
template <typename Visit>
void forEachProduct(DIR* listing, Visit visit) {
    while (struct dirent* entry = readdir(listing)) {
        if (isProductName(entry->d_name)) visit(entry->d_name);
    }
}

// Keeps the work from being optimised away.
volatile size_t s_sink;

void unchangedFloor(const std::string& system) {
    DIR* listing = opendir(system.c_str());
    if (listing == nullptr) return;
    const int directory = dirfd(listing);
    const std::string file = readWhole(directory, "vks.vkr");
    std::vector<const char*> lines;
    for (size_t at = 0; at < file.size();) {
        lines.push_back(&file[at]);
        const size_t end = file.find('\n', at);
        // For "a\nb" the lines start at 0 and 2; the last has no newline, so the position jumps to
        // the size, 3, and the loop ends.
        at = end == std::string::npos ? file.size() : end + 1;
    }
    size_t stated = 0;
    forEachProduct(listing, [&](const char* name) {
        struct stat info;
        if (fstatat(directory, name, &info, 0) == 0) ++stated;
    });
    // This also closes the descriptor that dirfd returned, so it has to follow the last fstatat.
    closedir(listing);
    s_sink = lines.size() + stated;
}

void firstFloor(const std::string& system, const std::string& registration) {
    DIR* listing = opendir(system.c_str());
    if (listing == nullptr) return;
    const int directory = dirfd(listing);
    size_t read = 0;
    forEachProduct(listing, [&](const char* name) { read += readWhole(directory, name).size(); });
    // The ".tmp" suffix keeps this file out of the product filter should a run leave it behind.
    const std::string written = system + "/floor.tmp";
    const int fd = open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        size_t done = 0;
        while (done < registration.size()) {
            const ssize_t put = write(fd, registration.data() + done, registration.size() - done);
            if (put <= 0) break;
            done += static_cast<size_t>(put);
        }
        fsync(fd);
        close(fd);
    }
    unlink(written.c_str());
    closedir(listing);
    s_sink = read;
}

}  // namespace

double floorSeconds(const InstalledBase& base, Start start, int runs) {
    const std::string system = base.hostRoot() + k_SystemDirectory;
    std::string registration;
    // The bytes to write are fetched before the clock starts, so that reading them does not count
    // towards the floor.
    if (start == Start::WithoutRegistrationFile) {
        DIR* listing = opendir(system.c_str());
        if (listing != nullptr) {
            registration = readWhole(dirfd(listing), "vks.vkr");
            closedir(listing);
        }
    }
    std::vector<double> seconds;
    for (int run = 0; run < std::max(runs, 1); ++run) {
        const Clock::time_point began = Clock::now();
        if (start == Start::FromFirstMerge) {
            unchangedFloor(system);
        } else {
            firstFloor(system, registration);
        }
        seconds.push_back(std::chrono::duration<double>(Clock::now() - began).count());
    }
    std::sort(seconds.begin(), seconds.end());
    // The loop runs at least once, so there is always an element here. Five runs give index 2, the
    // middle one; four also give index 2, the upper of the two middle ones.
    return seconds[seconds.size() / 2];
}

}  // namespace construction_bench
