// Constructing the registrar that callers receive over a system directory of
// N product registration files of 5 components each (one data dictionary,
// four experts, a string resource each):
//
//   FirstMerge/N      no registration file yet: the defaults, then every
//                     product merged, the file written after each one
//   UnchangedMerge/N  the registration file of a first merge is there and no
//                     product changed: every stamp compared, nothing written
//
// Counters: per_product (seconds of construction per product file), writes
// (files replaced), written_MB (bytes handed to write()), io_share (the part
// of the time spent inside the file calls write, fsync and rename).  Each
// directory lives under a temporary root that is removed at exit.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "registrar/linux_registrar.h"
#include "zqrt/zqrt_fs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int k_ComponentsPerProduct = 5;

// Time and bytes inside the file calls that a write of the registration
// file makes.
struct IoLedger {
    double seconds = 0;
    double bytes = 0;
    int renames = 0;
} s_io;

template <typename Call, typename... Args>
auto timed(Call call, Args... args) {
    const auto start = Clock::now();
    auto result = call(args...);
    s_io.seconds += std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

ssize_t ledgerWrite(int fd, const void* buffer, size_t count) {
    using Write = ssize_t (*)(int, const void*, size_t);
    s_io.bytes += static_cast<double>(count);
    return timed(reinterpret_cast<Write>(zqrtGetSyscall("write")), fd, buffer, count);
}

int ledgerFsync(int fd) {
    using Fsync = int (*)(int);
    return timed(reinterpret_cast<Fsync>(zqrtGetSyscall("fsync")), fd);
}

int ledgerRename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    ++s_io.renames;
    return timed(reinterpret_cast<Rename>(zqrtGetSyscall("rename")), from, to);
}

class Root {
public:
    Root() {
        std::string pattern = (fs::temp_directory_path() / "vksbench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) abort();
        m_host = pattern;
        zqrtSetRoot(m_host.c_str());
    }
    ~Root() {
        zqrtSetRoot("");
        std::error_code ignored;
        fs::remove_all(m_host, ignored);
    }

    // A system directory with n product files, made once per n.
    std::string system(int n) {
        const std::string target = "/n" + std::to_string(n) + "/c/zq-rt/system";
        const std::string host = m_host + target;
        if (m_made.count(n) == 0) {
            fs::create_directories(host);
            for (int p = 0; p < n; ++p) writeProduct(host, p);
            m_made[n] = true;
        }
        return target;
    }

    std::string host(const std::string& target) const { return m_host + target; }

private:
    static void writeProduct(const std::string& dir, int p) {
        std::string components = "[ZULComponents]\n";
        std::string sections;
        for (int c = 0; c < k_ComponentsPerProduct; ++c) {
            char identifier[40];
            snprintf(identifier, sizeof identifier, "{%08X-0000-4000-8000-%012X}", p, c);
            const std::string name = "Product" + std::to_string(p) + "Part" + std::to_string(c);
            components += name + "=" + name + "\n";
            sections += "[" + name + "]\nIdentifier=" + identifier + "\nFileName=" + name + "\n" +
                        (c == 0 ? "SchemaVersion=3\nPrefix=p" + std::to_string(p) + "\n"
                                : "PnP=pnp" + std::to_string(c) + "\n") +
                        "Description=\"Component " + std::to_string(c) + " of product " +
                        std::to_string(p) + "\"\n";
        }
        const std::string path = dir + "/product" + std::to_string(p) + ".vkr";
        std::ofstream(path) << components << sections;
        struct timespec times[2] = {{1000000000 + p, 0}, {1000000000 + p, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    }

    std::string m_host;
    std::map<int, bool> m_made;
};

Root& root() {
    static Root s_root;
    return s_root;
}

void constructRegistrar(const std::string& system) {
    const zq::vyn::WideString path((system + "/vks.vkr").c_str());
    CvksLinuxRegistrar* registrar = new CvksLinuxRegistrar(path.c_str());
    registrar->AddRef();
    registrar->Release();
}

void ledgerOn() {
    s_io = IoLedger{};
    zqrtSetSyscall("write", reinterpret_cast<zqrtSyscallPtr>(ledgerWrite));
    zqrtSetSyscall("fsync", reinterpret_cast<zqrtSyscallPtr>(ledgerFsync));
    zqrtSetSyscall("rename", reinterpret_cast<zqrtSyscallPtr>(ledgerRename));
}

void report(benchmark::State& state, int products, double seconds) {
    const double runs = static_cast<double>(state.iterations());
    state.counters["per_product"] = seconds / runs / products;
    state.counters["writes"] = s_io.renames / runs;
    state.counters["written_MB"] = s_io.bytes / runs / 1e6;
    state.counters["io_share"] = seconds > 0 ? s_io.seconds / seconds : 0;
    zqrtResetSyscalls();
}

void FirstMerge(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    const std::string system = root().system(products);
    const std::string file = root().host(system + "/vks.vkr");
    double seconds = 0;
    ledgerOn();
    for (auto _ : state) {
        state.PauseTiming();
        unlink(file.c_str());
        state.ResumeTiming();
        const auto start = Clock::now();
        constructRegistrar(system);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    report(state, products, seconds);
}

void UnchangedMerge(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    const std::string system = root().system(products);
    constructRegistrar(system);  // the first merge, untimed
    double seconds = 0;
    ledgerOn();
    for (auto _ : state) {
        const auto start = Clock::now();
        constructRegistrar(system);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    report(state, products, seconds);
}

BENCHMARK(FirstMerge)->Name("FirstMerge_vks Registrar")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
// Minutes a run: once, whatever repetitions the command line asks for.
BENCHMARK(FirstMerge)
    ->Name("FirstMerge_vks Registrar")
    ->Arg(5000)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(UnchangedMerge)
    ->Name("UnchangedMerge_vks Registrar")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
