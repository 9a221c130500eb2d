// vksLoadDataDictionaries and vksLoadDataDictionaries2: every registered data
// dictionary is loaded as a module and let go again; one that does not load
// is reported once and changes nothing else.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "registrar_client.h"
#include "registrar_scenario.h"
#include "support/allocation_fault.h"

namespace {

using vks_test::systemPath;

// The tests lay out modules and a product file, run a loading call inside tracedBy, and compare
// its result and traces with what is expected, and in most tests the module events too. A
// dictionary module reports through registrarTestDictionaryEvent, which appends to s_events under
// s_eventsLock, and events() reads the list back under the same lock. The files must be in place
// before the call, because loading is what produces the events.
std::mutex s_eventsLock;
std::vector<std::string> s_events;

}  // namespace

// The dictionary modules of the tests call this when they are loaded and
// unloaded (modules/dictionary_module.c).
extern "C" void registrarTestDictionaryEvent(const char* name, int loaded) {
    std::lock_guard<std::mutex> hold(s_eventsLock);
    // A nonzero flag gives "load alpha", zero gives "unload alpha"; the expected lists below rely
    // on this exact text.
    s_events.push_back(std::string(loaded ? "load " : "unload ") + name);
}

namespace {

// A bare FileName is looked for in the system directory with ".out" added, so ghost becomes
// /c/zq-rt/system/ghost.out, while beta's absolute path is used as written. No test installs a
// module for ghostdd, so it fails in each test that uses this text.
const char k_TwoDictionaries[] =
    "[ZULComponents]\n"
    "alphadd=alphadd\n"
    "betadd=betadd\n"
    "ghostdd=ghostdd\n"
    "[alphadd]\n"
    "Identifier={A1A1A1A1-0000-0000-0000-000000000001}\n"
    "FileName=alpha\n"
    "SchemaVersion=1\n"
    "[betadd]\n"
    "Identifier={A1A1A1A1-0000-0000-0000-000000000002}\n"
    "FileName=/c/zq-rt/dictionaries/beta.out\n"
    "SchemaVersion=1\n"
    "[ghostdd]\n"
    "Identifier={A1A1A1A1-0000-0000-0000-000000000003}\n"
    "FileName=ghost\n"
    "SchemaVersion=1\n";

class LoadDataDictionaries : public vks_test::RegistrarScenario {
protected:
    std::vector<std::string> events() {
        // The copy to return is made before the guard lets go, so the caller compares a list that
        // can no longer change.
        std::lock_guard<std::mutex> hold(s_eventsLock);
        return s_events;
    }
};

TEST_F(LoadDataDictionaries, LoadsAndLetsGoEveryDictionaryThatExists) {
    installModule(VKS_DICTIONARY_ALPHA, systemPath("alpha.out"));
    installModule(VKS_DICTIONARY_BETA, "/c/zq-rt/dictionaries/beta.out");
    installModule(VKS_DICTIONARY_BETA, systemPath("vksdd.out"));
    writeProduct("a.vkr", k_TwoDictionaries);

    // Starts as a failure, so that S_OK can only have come from the call.
    HRESULT hr = E_FAIL;
    const std::vector<std::string> traces = tracedBy([&] { hr = vksLoadDataDictionaries(); });
    EXPECT_EQ(hr, S_OK);
    // In identifier order, the store's own dictionary first; vksdd.out is
    // a copy of the beta module.
    EXPECT_EQ(events(), (std::vector<std::string>{"load beta", "unload beta", "load alpha",
                                                  "unload alpha", "load beta", "unload beta"}));
    EXPECT_EQ(
        traces,
        (std::vector<std::string>{"failed to load dictionary \"/c/zq-rt/system/ghost.out\""}));
}

TEST_F(LoadDataDictionaries, ADictionaryOthersMayChangeIsNotLoadedAndThePermissionIsNamed) {
    installModule(VKS_DICTIONARY_ALPHA, systemPath("alpha.out"));
    installModule(VKS_DICTIONARY_BETA, "/c/zq-rt/dictionaries/beta.out");
    // vksdd.out is a copy of alpha here, not beta, so a "load beta" event could come only from the
    // file that must be refused.
    installModule(VKS_DICTIONARY_ALPHA, systemPath("vksdd.out"));
    // Mode 0664 has the group's write bit (0020) but not the others' (0002), so one of the two is
    // enough for refusal. chmod needs the host's path, while the expected trace names the path as
    // registered.
    ASSERT_EQ(chmod(m_root.hostPath("/c/zq-rt/dictionaries/beta.out").c_str(), 0664), 0);
    writeProduct("a.vkr", k_TwoDictionaries);

    HRESULT hr = E_FAIL;
    const std::vector<std::string> traces = tracedBy([&] { hr = vksLoadDataDictionaries(); });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(events(), (std::vector<std::string>{"load alpha", "unload alpha", "load alpha",
                                                  "unload alpha"}));
    // The refused file gives two traces, first the reason and then the general failure that ghost
    // also gets.
    EXPECT_EQ(traces,
              (std::vector<std::string>{
                  "Error: module /c/zq-rt/dictionaries/beta.out is not loaded: its group or "
                  "others may write it (mode 0664); remove that permission (chmod go-w "
                  "/c/zq-rt/dictionaries/beta.out)",
                  "failed to load dictionary \"/c/zq-rt/dictionaries/beta.out\"",
                  "failed to load dictionary \"/c/zq-rt/system/ghost.out\""}));
}

TEST_F(LoadDataDictionaries, DictionariesThatAllFailGiveOneTraceEachAndSOk) {
    writeProduct("a.vkr", k_TwoDictionaries);
    IvksRegistrar* registrar = nullptr;
    // Obtained outside tracedBy, so that the traces compared below are those of the loading alone.
    ASSERT_EQ(vksGetRegistrar(&registrar), S_OK);

    HRESULT hr = E_FAIL;
    const std::vector<std::string> traces =
        tracedBy([&] { hr = vksLoadDataDictionaries2(registrar); });
    EXPECT_EQ(hr, S_OK);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(traces, (std::vector<std::string>{
                          "failed to load dictionary \"/c/zq-rt/system/vksdd.out\"",
                          "failed to load dictionary \"/c/zq-rt/system/alpha.out\"",
                          "failed to load dictionary \"/c/zq-rt/dictionaries/beta.out\"",
                          "failed to load dictionary \"/c/zq-rt/system/ghost.out\""}));
    // The loading call leaves the caller's reference in place, so it is given back here.
    clientRelease(registrar);
}

TEST_F(LoadDataDictionaries, AFileThatIsNoModuleIsReportedLikeAMissingOne) {
    // No product is written, so the store's own dictionary is the only one to load and the only
    // one traced.
    m_root.writeFile(systemPath("vksdd.out"), "not an object file");
    HRESULT hr = E_FAIL;
    const std::vector<std::string> traces = tracedBy([&] { hr = vksLoadDataDictionaries(); });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(
        traces,
        (std::vector<std::string>{"failed to load dictionary \"/c/zq-rt/system/vksdd.out\""}));
}

TEST_F(LoadDataDictionaries, ADictionaryWithoutFileIsAnInvalidRegistration) {
    installModule(VKS_DICTIONARY_BETA, systemPath("vksdd.out"));
    writeProduct("a.vkr",
                 "[ZULComponents]\nnofile=nofile\n[nofile]\n"
                 "Identifier={A1A1A1A1-0000-0000-0000-000000000009}\nSchemaVersion=1\n");
    HRESULT hr = E_FAIL;
    const std::vector<std::string> traces = tracedBy([&] { hr = vksLoadDataDictionaries(); });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(traces,
              (std::vector<std::string>{"invalid dictionary registration, missing file path"}));
    // The entry without a FileName does not stop the pass: the store's own dictionary is still
    // loaded and let go.
    EXPECT_EQ(events(), (std::vector<std::string>{"load beta", "unload beta"}));
}

TEST_F(LoadDataDictionaries, WithoutRegistrarReportsWhy) {
    // Called before the fault begins, so that any memory its first use needs is not refused.
    vksGetTraceFlags();
    HRESULT hr = S_OK;
    const std::vector<std::string> traces = tracedBy([&] {
        // The fault lives only inside the lambda, so the comparisons afterwards can allocate
        // again.
        vks_test::AllocationFault fault(1, vks_test::AllocationFault::k_FromThat);
        hr = vksLoadDataDictionaries();
    });
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(traces, (std::vector<std::string>{"Could not get path to ZUL in vksGetRegistrar", "",
                                                "failed to get registrar"}));
}

// A plain TEST, as no scenario is needed for a null argument; its suite needs a name other than
// the fixture's, because GoogleTest does not allow TEST and TEST_F to share one.
TEST(LoadDataDictionaries2, WithoutRegistrarAnswersEPointer) {
    EXPECT_EQ(vksLoadDataDictionaries2(nullptr), E_POINTER);
}

}  // namespace
