// The settings calls beside their floor and beside GLib's GKeyFile.
//
// - server: one vksGetServerSettings call with every output, on a named
//   settings file of n keys, and the jar for the cookie.
// - cache: one vksGetClientCacheSettings call with every output, on a named
//   settings file of n keys.
// - client: one vksGetClientSettings call for a named offline storage (its
//   settings file of 50 keys and the jar).
//
// The floor of a call is the least any reader of the same files could do:
// for each file, open it, lock it (flock), read it whole, split it into its
// lines and look the call's keys up.  The files are in the order a save
// writes them, so the floor finds a key by a binary search over the split
// lines; it hands out no copies.  Our calls also take the files'
// cross-process locks, build their documents and hand out wide copies of the
// module heap.  The jar already holds the cookie and the storage's endpoint,
// so no call writes anything.  After Google Benchmark's output a table gives
// each call's time beside its floor and their ratio (ours / floor, lower is
// better), and how each grows from the fewest keys to the most.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#if VKS_HAVE_GLIB
#include <glib.h>
#endif

#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"
#include "zqrt/zqrt_named_sem.h"

namespace {

namespace fs = std::filesystem;

const int k_KeyCounts[] = {10, 50, 100, 1000, 10000};

const char k_Storage[] = "STORAGE";
const char k_CookieSection[] = "CookieSection";
const char k_CookieKey[] = "LastServerCookie";
const char k_SystemDirectory[] = "/c/zq-rt/system/";
const char k_JarFile[] = "/c/zq-rt/system/vksjar.ini";

// What vksGetServerSettings looks up in "STORAGE" for the index 3.
const std::vector<std::string> k_ServerKeys = {
    "RemoteServerEnabled3", "EventNameAppend3",      "MaxBackupFrequency",
    "BootstrapEndpoint3",   "RemoteServerProtocol3", "RemoteServerEndpoint3",
    "RemoteEventPort3",     "LocalServerProtocol3",  "LocalServerEndpoint3",
};
// What vksGetClientCacheSettings looks up.
const std::vector<std::string> k_CacheKeys = {
    "ClientObjectCacheLimit", "ClientObjectCacheFlushPercentage", "ClientBufferCacheLimit",
    "ClientBufferCacheFlushPercentage"};
const char* const k_ClientKeys[] = {"EventNameAppend3", "BootstrapEndpoint3",
                                    "LocalServerProtocol3"};

// The host directory standing for the board's disk, for the run.
std::string s_root;

std::string hostPath(const std::string& target) { return s_root + target; }

std::string serverName(int keys) { return "Server" + std::to_string(keys); }
std::string cacheName(int keys) { return "Cache" + std::to_string(keys); }
std::string settingsTarget(const std::string& name) { return k_SystemDirectory + name + ".ini"; }

std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A section "STORAGE" of count keys (at least those asked for): the keys a
// call looks up, then keys of other indexes, in the order the manager
// writes them.
std::string settingsText(const std::vector<std::string>& looked, int count) {
    std::map<std::string, std::string> keys;
    for (const std::string& key : looked) keys[key] = key == "RemoteServerEnabled3" ? "1" : "5170";
    for (int filler = 0; static_cast<int>(keys.size()) < count; ++filler) {
        keys["ClientKey" + std::to_string(filler)] = "value_" + std::to_string(filler * 7 + 1);
    }
    std::string text = "[STORAGE]\n";
    for (const auto& entry : keys) text += entry.first + " = " + entry.second + "\n";
    return text;
}

const char k_JarText[] =
    "[CookieSection]\nLastServerCookie = 17\n"
    "[OfflineStorageSection]\nDemo = 62050\nNextEndpt = 61950\n"
    "[ServerSection]\nServerIdentity = {A1B2C3D4-E5F6-0718-293A-4B5C6D7E8F90}\n"
    "[Srv]\nServerProcessID = 412\n";

void writeFile(const std::string& target, const std::string& text) {
    std::ofstream(hostPath(target), std::ios::binary) << text;
}

void setUp() {
    char pattern[] = "/tmp/vks-settings-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    s_root = pattern;
    fs::create_directories(s_root + k_SystemDirectory);
    zqrtSetRoot(s_root.c_str());
    for (int keys : k_KeyCounts) {
        writeFile(settingsTarget(serverName(keys)), settingsText(k_ServerKeys, keys));
        writeFile(settingsTarget(cacheName(keys)), settingsText(k_CacheKeys, keys));
    }
    writeFile(settingsTarget("Demo"), settingsText(k_ServerKeys, 50));
    writeFile(k_JarFile, k_JarText);
}

void tearDown() {
    zqrtSemUnlinkAll();
    zqrtSetRoot("");
    std::error_code ignored;
    fs::remove_all(s_root, ignored);
}

void freeTexts(std::initializer_list<WCHAR*> texts) {
    for (WCHAR* text : texts) vksFree(text);
}

void serverSettings(benchmark::State& state, int keys) {
    const std::u16string name = wide(serverName(keys));
    for (auto _ : state) {
        int32_t enabled = 0, cookie = 0, frequency = 0;
        WCHAR *bootstrap = nullptr, *remoteProtocol = nullptr, *remoteEndpoint = nullptr,
              *eventPort = nullptr, *localProtocol = nullptr, *localEndpoint = nullptr,
              *suffix = nullptr;
        const HRESULT result = vksGetServerSettings(
            3, &enabled, &bootstrap, &remoteProtocol, &remoteEndpoint, &eventPort, &localProtocol,
            &localEndpoint, &cookie, &suffix, &frequency, 1, name.c_str());
        if (result != S_OK || cookie != 17 || enabled != 1) {
            state.SkipWithError("vksGetServerSettings failed");
        }
        benchmark::DoNotOptimize(cookie + enabled + frequency);
        freeTexts({bootstrap, remoteProtocol, remoteEndpoint, eventPort, localProtocol,
                   localEndpoint, suffix});
    }
}

void cacheSettings(benchmark::State& state, int keys) {
    const std::u16string name = wide(cacheName(keys));
    for (auto _ : state) {
        int32_t objectLimit = 0, objectFlush = 0, bufferLimit = 0, bufferFlush = 0;
        const HRESULT result = vksGetClientCacheSettings(&objectLimit, &objectFlush, &bufferLimit,
                                                         &bufferFlush, 1, name.c_str());
        if (result != S_OK || objectLimit != 5170)
            state.SkipWithError("vksGetClientCacheSettings failed");
        benchmark::DoNotOptimize(objectLimit + objectFlush + bufferLimit + bufferFlush);
    }
}

void clientSettings(benchmark::State& state) {
    for (auto _ : state) {
        WCHAR *bootstrap = nullptr, *protocol = nullptr, *endpoint = nullptr, *suffix = nullptr;
        const HRESULT result = vksGetClientSettings(3, 0, 1, u"Demo", &bootstrap, &protocol,
                                                    &endpoint, nullptr, &suffix);
        if (result != S_OK) state.SkipWithError("vksGetClientSettings failed");
        freeTexts({bootstrap, protocol, endpoint, suffix});
    }
}

// One line of a file as the floor splits it.
struct FloorEntry {
    std::string_view section;
    std::string_view key;
    std::string_view value;
    bool operator<(const FloorEntry& other) const {
        return section != other.section ? section < other.section : key < other.key;
    }
};

// Splits "[section]" and "key = value" lines.
void floorSplit(std::string_view text, std::vector<FloorEntry>& entries) {
    std::string_view section;
    while (!text.empty()) {
        const size_t feed = text.find('\n');
        const std::string_view line = text.substr(0, feed);
        text.remove_prefix(feed == std::string_view::npos ? text.size() : feed + 1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t equals = line.find(" = ");
        if (equals == std::string_view::npos) continue;
        entries.push_back({section, line.substr(0, equals), line.substr(equals + 3)});
    }
}

// Opens, locks, reads, splits a file and looks keys of one section up;
// false when the file cannot be read or a key is missing.
bool floorLookups(const std::string& target, const char* section,
                  const std::vector<std::string>& keys, std::vector<FloorEntry>& entries,
                  std::string& bytes) {
    const int fd = open(hostPath(target).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = flock(fd, LOCK_EX) == 0;
    struct stat status;
    ok = ok && fstat(fd, &status) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(status.st_size));
        ok = read(fd, &bytes[0], bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    entries.clear();
    if (ok) floorSplit(bytes, entries);
    char value[256];
    for (size_t i = 0; ok && i < keys.size(); ++i) {
        const FloorEntry wanted{section, keys[i], {}};
        const auto found = std::lower_bound(entries.begin(), entries.end(), wanted);
        ok = found != entries.end() && found->section == wanted.section && found->key == wanted.key;
        if (ok) {
            const size_t length = std::min(found->value.size(), sizeof value - 1);
            memcpy(value, found->value.data(), length);
            value[length] = '\0';
            benchmark::DoNotOptimize(value);
        }
    }
    flock(fd, LOCK_UN);
    close(fd);
    return ok;
}

void floorServerSettings(benchmark::State& state, int keys) {
    const std::string target = settingsTarget(serverName(keys));
    const std::vector<std::string> cookie = {k_CookieKey};
    std::vector<FloorEntry> entries;
    std::string bytes;
    for (auto _ : state) {
        const bool ok = floorLookups(target, k_Storage, k_ServerKeys, entries, bytes) &&
                        floorLookups(k_JarFile, k_CookieSection, cookie, entries, bytes);
        if (!ok) state.SkipWithError("the floor's lookups failed");
    }
}

void floorCacheSettings(benchmark::State& state, int keys) {
    const std::string target = settingsTarget(cacheName(keys));
    std::vector<FloorEntry> entries;
    std::string bytes;
    for (auto _ : state) {
        if (!floorLookups(target, k_Storage, k_CacheKeys, entries, bytes)) {
            state.SkipWithError("the floor's lookups failed");
        }
    }
}

#if VKS_HAVE_GLIB
// Loads a file and looks up keys of one section, each value copied as
// GKeyFile hands it out; false when the file does not load or a key is
// missing.
template <typename Key>
bool keyFileLookups(const std::string& target, const char* section, const Key* keys, size_t count) {
    GKeyFile* file = g_key_file_new();
    bool ok = g_key_file_load_from_file(file, hostPath(target).c_str(), G_KEY_FILE_NONE, nullptr);
    for (size_t i = 0; ok && i < count; ++i) {
        gchar* value = g_key_file_get_value(file, section, &keys[i][0], nullptr);
        ok = value != nullptr;
        g_free(value);
    }
    g_key_file_free(file);
    return ok;
}

void keyFileServerSettings(benchmark::State& state, int keys) {
    const std::string target = settingsTarget(serverName(keys));
    const char* const cookie = k_CookieKey;
    for (auto _ : state) {
        const bool ok =
            keyFileLookups(target, k_Storage, k_ServerKeys.data(), k_ServerKeys.size()) &&
            keyFileLookups(k_JarFile, k_CookieSection, &cookie, 1);
        if (!ok) state.SkipWithError("GKeyFile failed");
    }
}

void keyFileClientSettings(benchmark::State& state) {
    const char* const endpoint = "Demo";
    for (auto _ : state) {
        const bool ok = keyFileLookups(settingsTarget("Demo"), k_Storage, k_ClientKeys, 3) &&
                        keyFileLookups(k_JarFile, "OfflineStorageSection", &endpoint, 1);
        if (!ok) state.SkipWithError("GKeyFile failed");
    }
}
#endif

std::string caseName(const char* measurement, int keys, const char* implementation) {
    return std::string(measurement) + "/" + std::to_string(keys) + "/" + implementation;
}

// Keeps each run's time (the median with --benchmark_repetitions) for the
// tables of ratios and growth.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The median comes after the repetitions it stands for.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            if (!run.error_occurred) {
                m_microseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        printf("\n| call | keys | vksutils | floor | ratio |\n|---|---|---|---|---|\n");
        for (int keys : k_KeyCounts) row("vksGetServerSettings", "server", keys);
        for (int keys : k_KeyCounts) row("vksGetClientCacheSettings", "cache", keys);
        printf("\n");
        growth("vksGetServerSettings", "server");
        growth("vksGetClientCacheSettings", "cache");
    }

private:
    const double* time(const std::string& name) const {
        const auto found = m_microseconds.find(name);
        return found == m_microseconds.end() ? nullptr : &found->second;
    }
    void row(const char* call, const char* measurement, int keys) {
        const double* ours = time(caseName(measurement, keys, "vksutils"));
        const double* floor = time(caseName(measurement, keys, "floor"));
        if (ours == nullptr || floor == nullptr) return;
        printf("| %s | %d | %.2f us | %.2f us | %.2fx |\n", call, keys, *ours, *floor,
               *ours / *floor);
    }
    void growth(const char* call, const char* measurement) {
        const int fewest = k_KeyCounts[0];
        const int most = k_KeyCounts[sizeof k_KeyCounts / sizeof k_KeyCounts[0] - 1];
        const double* oursFew = time(caseName(measurement, fewest, "vksutils"));
        const double* oursMany = time(caseName(measurement, most, "vksutils"));
        const double* floorFew = time(caseName(measurement, fewest, "floor"));
        const double* floorMany = time(caseName(measurement, most, "floor"));
        if (!oursFew || !oursMany || !floorFew || !floorMany) return;
        printf(
            "%s from %d to %d keys: %.2f us to %.2f us (%.1fx); its floor %.2f us to %.2f us "
            "(%.1fx)\n",
            call, fewest, most, *oursFew, *oursMany, *oursMany / *oursFew, *floorFew, *floorMany,
            *floorMany / *floorFew);
    }
    std::map<std::string, double> m_microseconds;
};

void registerCall(const std::string& name, std::function<void(benchmark::State&)> body) {
    benchmark::RegisterBenchmark(name.c_str(), std::move(body))->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    // glibc's heap adapts its thresholds for giving memory back to what the
    // program freed before, so that a row would run with or without fresh
    // pages from the system depending on the rows before it (the 10,000 keys
    // ran at 300 or 540 us).  Fixed thresholds make each row stand alone.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    setUp();
    for (int keys : k_KeyCounts) {
        registerCall(caseName("server", keys, "vksutils"),
                     [keys](benchmark::State& state) { serverSettings(state, keys); });
        registerCall(caseName("server", keys, "floor"),
                     [keys](benchmark::State& state) { floorServerSettings(state, keys); });
    }
    for (int keys : k_KeyCounts) {
        registerCall(caseName("cache", keys, "vksutils"),
                     [keys](benchmark::State& state) { cacheSettings(state, keys); });
        registerCall(caseName("cache", keys, "floor"),
                     [keys](benchmark::State& state) { floorCacheSettings(state, keys); });
    }
    registerCall("client/vksutils", clientSettings);
    // The peer runs after the module's rows and the floors.
#if VKS_HAVE_GLIB
    for (int keys : k_KeyCounts) {
        registerCall(caseName("server", keys, "GKeyFile"),
                     [keys](benchmark::State& state) { keyFileServerSettings(state, keys); });
    }
    registerCall("client/GKeyFile", keyFileClientSettings);
#endif
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    tearDown();
    return 0;
}
