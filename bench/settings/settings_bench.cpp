// One vksGetServerSettings call with every output, and one
// vksGetClientSettings call for a named offline storage (its settings file
// and the jar), beside GLib's GKeyFile loading the same files and looking up
// the same keys.  Each settings file holds 50 keys; the jar already holds
// the cookie and the storage's endpoint, so neither call writes anything.
// Our calls also take the files' cross-process locks and hand out wide
// copies of the heap.  After Google Benchmark's output a table gives each
// pair's times and their ratio (ours / GKeyFile's, lower is better).

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#if VKS_HAVE_GLIB
#include <glib.h>
#endif

#include "vksutils/vksutils.h"
#include "zqrt/zqrt_fs.h"
#include "zqrt/zqrt_named_sem.h"

namespace {

namespace fs = std::filesystem;

const char* const k_ServerKeys[] = {
    "RemoteServerEnabled3", "EventNameAppend3",     "MaxBackupFrequency",
    "BootstrapEndpoint3",   "RemoteServerProtocol3", "RemoteServerEndpoint3",
    "RemoteEventPort3",     "LocalServerProtocol3",  "LocalServerEndpoint3",
};
const char* const k_ClientKeys[] = {"EventNameAppend3", "BootstrapEndpoint3",
                                    "LocalServerProtocol3"};

// The host directory standing for the board's disk, for the run.
std::string s_root;

std::string hostPath(const std::string& target) { return s_root + target; }

// 50 keys in "STORAGE": the indexed keys for the indexes 0 to 4 (45), the
// backup frequency and the four cache settings, in the order the manager
// writes them.
std::string settingsText() {
    std::map<std::string, std::string> keys;
    const char* const indexed[] = {"RemoteServerEnabled", "EventNameAppend",
                                   "BootstrapEndpoint",   "RemoteServerProtocol",
                                   "RemoteServerEndpoint", "RemoteEventPort",
                                   "LocalServerProtocol", "LocalServerEndpoint",
                                   "ClientKey"};
    for (int index = 0; index < 5; ++index) {
        for (const char* key : indexed) {
            keys[std::string(key) + std::to_string(index)] = "value_" + std::to_string(index * 7 + 1);
        }
    }
    keys["RemoteServerEnabled3"] = "1";
    keys["MaxBackupFrequency"] = "3600";
    keys["ClientObjectCacheLimit"] = "50000";
    keys["ClientObjectCacheFlushPercentage"] = "20";
    keys["ClientBufferCacheLimit"] = "33554432";
    keys["ClientBufferCacheFlushPercentage"] = "50";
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
    fs::create_directories(s_root + "/c/zq-rt/system");
    zqrtSetRoot(s_root.c_str());
    const std::string settings = settingsText();
    writeFile("/c/zq-rt/system/zul.ini", settings);
    writeFile("/c/zq-rt/system/Demo.ini", settings);
    writeFile("/c/zq-rt/system/vksjar.ini", k_JarText);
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

void serverSettings(benchmark::State& state) {
    for (auto _ : state) {
        int32_t enabled = 0, cookie = 0, frequency = 0;
        WCHAR *bootstrap = nullptr, *remoteProtocol = nullptr, *remoteEndpoint = nullptr,
              *eventPort = nullptr, *localProtocol = nullptr, *localEndpoint = nullptr,
              *suffix = nullptr;
        const HRESULT result = vksGetServerSettings(
            3, &enabled, &bootstrap, &remoteProtocol, &remoteEndpoint, &eventPort, &localProtocol,
            &localEndpoint, &cookie, &suffix, &frequency, 0, nullptr);
        if (result != S_OK) state.SkipWithError("vksGetServerSettings failed");
        benchmark::DoNotOptimize(cookie + enabled + frequency);
        freeTexts({bootstrap, remoteProtocol, remoteEndpoint, eventPort, localProtocol,
                   localEndpoint, suffix});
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

#if VKS_HAVE_GLIB
// Loads a file and looks up keys of one section, each value copied as
// GKeyFile hands it out; false when the file does not load or a key is
// missing.
bool keyFileLookups(const std::string& target, const char* section, const char* const* keys,
                    size_t count) {
    GKeyFile* file = g_key_file_new();
    bool ok = g_key_file_load_from_file(file, hostPath(target).c_str(), G_KEY_FILE_NONE, nullptr);
    for (size_t i = 0; ok && i < count; ++i) {
        gchar* value = g_key_file_get_value(file, section, keys[i], nullptr);
        ok = value != nullptr;
        g_free(value);
    }
    g_key_file_free(file);
    return ok;
}

// The settings file's keys, then one key of the jar, as one of our calls
// reads them.
template <size_t N>
void keyFileSettingsCall(benchmark::State& state, const char* settingsFile,
                         const char* const (&keys)[N], const char* jarSection,
                         const char* jarKey) {
    for (auto _ : state) {
        const bool ok = keyFileLookups(settingsFile, "STORAGE", keys, N) &&
                        keyFileLookups("/c/zq-rt/system/vksjar.ini", jarSection, &jarKey, 1);
        if (!ok) state.SkipWithError("GKeyFile failed");
    }
}

void keyFileServerSettings(benchmark::State& state) {
    keyFileSettingsCall(state, "/c/zq-rt/system/zul.ini", k_ServerKeys, "CookieSection",
                        "LastServerCookie");
}

void keyFileClientSettings(benchmark::State& state) {
    keyFileSettingsCall(state, "/c/zq-rt/system/Demo.ini", k_ClientKeys,
                        "OfflineStorageSection", "Demo");
}
#endif

// Keeps each run's time (the median with --benchmark_repetitions) for the
// table of ratios.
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
        printf("\n| call | vksutils | GKeyFile | ratio |\n|---|---|---|---|\n");
        row("vksGetServerSettings, every output", "server/vksutils", "server/GKeyFile");
        row("vksGetClientSettings, named offline storage", "client/vksutils", "client/GKeyFile");
    }

private:
    void row(const char* what, const std::string& ours, const std::string& theirs) {
        const auto a = m_microseconds.find(ours);
        const auto b = m_microseconds.find(theirs);
        if (a == m_microseconds.end() || b == m_microseconds.end()) {
            printf("| %s | - | - | - |\n", what);
            return;
        }
        printf("| %s | %.1f us | %.1f us | %.2f |\n", what, a->second, b->second,
               a->second / b->second);
    }
    std::map<std::string, double> m_microseconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    setUp();
    benchmark::RegisterBenchmark("server/vksutils", serverSettings)->Unit(benchmark::kMicrosecond);
#if VKS_HAVE_GLIB
    benchmark::RegisterBenchmark("server/GKeyFile", keyFileServerSettings)
        ->Unit(benchmark::kMicrosecond);
#endif
    benchmark::RegisterBenchmark("client/vksutils", clientSettings)->Unit(benchmark::kMicrosecond);
#if VKS_HAVE_GLIB
    benchmark::RegisterBenchmark("client/GKeyFile", keyFileClientSettings)
        ->Unit(benchmark::kMicrosecond);
#endif
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    tearDown();
    return 0;
}
