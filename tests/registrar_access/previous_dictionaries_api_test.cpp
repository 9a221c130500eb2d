// The dictionaries of a previous installation through IvksDowngradeRegistrar,
// from the C caller: listed with their full paths, removed with the previous
// registration file, and refused for a Portcfg start.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "registrar_client.h"
#include "registrar_scenario.h"

namespace {

const std::string k_Last = "/c/zq-rt/system/Last/";

class PreviousDictionariesApi : public vks_test::RegistrarScenario {
protected:
    // Each test starts with a reference to the shared registrar. The destructor gives it back
    // before the base class takes the scenario down.
    PreviousDictionariesApi() { EXPECT_EQ(vksGetRegistrar(&m_registrar), S_OK); }
    ~PreviousDictionariesApi() override { clientRelease(m_registrar); }

    void put(const std::string& name) { m_root.writeFile(k_Last + name, "x"); }
    bool has(const std::string& name) const { return m_root.exists(k_Last + name); }

    // Lists the folder and checks the result against the expected one. It has room for 8 paths,
    // and the count is used unchecked, so a test must not put more dictionaries than that.
    std::vector<std::string> listed(HRESULT expected, const _vksStartupOptions* options = nullptr) {
        char paths[8][CLIENT_TEXT_CAPACITY];
        ULONG count = 99;
        EXPECT_EQ(clientPreviousDictionaries(m_registrar, options, paths, 8, &count), expected);
        // With an expected failure the range is empty, so neither the count nor the paths are
        // read.
        std::vector<std::string> out(paths, paths + (SUCCEEDED(expected) ? count : 0));
        // Sorted so that the tests do not depend on the order in which the folder is read.
        std::sort(out.begin(), out.end());
        return out;
    }

    IvksRegistrar* m_registrar = nullptr;
};

TEST_F(PreviousDictionariesApi, AMissingFolderIsMadeAndNothingIsListed) {
    // S_FALSE is a success that says nothing was found; the call makes the missing folder on the
    // way.
    EXPECT_TRUE(listed(S_FALSE).empty());
    EXPECT_TRUE(m_root.exists("/c/zq-rt/system/Last"));
}

TEST_F(PreviousDictionariesApi, AreListedAndRemovedWithThePreviousRegistrationFile) {
    put("a.out");
    put("b.out");
    put("A.OUT");
    put("notes.txt");
    put("vks.vkr");
    // The ending is matched with its case, so A.OUT is no dictionary and is neither listed here
    // nor removed below.
    EXPECT_EQ(listed(S_OK), (std::vector<std::string>{k_Last + "a.out", k_Last + "b.out"}));

    // The registration file goes together with the dictionaries, while files that are not listed
    // stay.
    EXPECT_EQ(clientRemovePreviousDictionaries(m_registrar, nullptr), S_OK);
    EXPECT_FALSE(has("a.out"));
    EXPECT_FALSE(has("b.out"));
    EXPECT_FALSE(has("vks.vkr"));
    EXPECT_TRUE(has("A.OUT"));
    EXPECT_TRUE(has("notes.txt"));
    EXPECT_TRUE(listed(S_FALSE).empty());
}

TEST_F(PreviousDictionariesApi, RemovingWithoutDictionariesLeavesTheRegistrationFileAlone) {
    put("vks.vkr");
    // With no dictionary to remove the call stops at S_FALSE, and vks.vkr is kept.
    EXPECT_EQ(clientRemovePreviousDictionaries(m_registrar, nullptr), S_FALSE);
    EXPECT_TRUE(has("vks.vkr"));
}

TEST_F(PreviousDictionariesApi, APortcfgStartMayListButNotRemove) {
    put("a.out");
    put("vks.vkr");
    const _vksStartupOptions portcfg = {0, VKS_STARTUP_PORTCFG_OPTIONS};
    // The same options that make the removal fail do not hinder the listing.
    EXPECT_EQ(listed(S_OK, &portcfg), (std::vector<std::string>{k_Last + "a.out"}));

    HRESULT hr = S_OK;
    const std::vector<std::string> traces =
        tracedBy([&] { hr = clientRemovePreviousDictionaries(m_registrar, &portcfg); });
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(traces, (std::vector<std::string>{"Error: Portcfg options specified for didevur "
                                                "registrar remove previous dictionaries."}));
    // The refusal comes before anything is deleted: both the dictionary and the registration file
    // are still there.
    EXPECT_TRUE(has("a.out"));
    EXPECT_TRUE(has("vks.vkr"));

    // Only that flag refuses.
    const _vksStartupOptions others = {0xFFFFFFFFu, ~VKS_STARTUP_PORTCFG_OPTIONS};
    // Every bit of the first field and every bit but the Portcfg one in the second are set, and
    // the removal goes through.
    EXPECT_EQ(clientRemovePreviousDictionaries(m_registrar, &others), S_OK);
    EXPECT_FALSE(has("a.out"));
}

TEST_F(PreviousDictionariesApi, AFileWhereTheFolderShouldBeFailsBothOperations) {
    // A plain file takes the folder's name, so the folder can be neither read nor made. Both calls
    // fail and leave the file's content as it was.
    m_root.writeFile("/c/zq-rt/system/Last", "a file");
    EXPECT_TRUE(listed(E_FAIL).empty());
    EXPECT_EQ(clientRemovePreviousDictionaries(m_registrar, nullptr), E_FAIL);
    EXPECT_EQ(m_root.readFile("/c/zq-rt/system/Last"), "a file");
}

TEST_F(PreviousDictionariesApi, NullOutputsAreIgnored) {
    put("a.out");
    IvksDowngradeRegistrar* downgrade = nullptr;
    // Calls the interface directly, because the C client passes both outputs on every call and
    // could not leave one out.
    ASSERT_EQ(m_registrar->QueryInterface(IID_IvksDowngradeRegistrar,
                                          reinterpret_cast<void**>(&downgrade)),
              S_OK);
    ULONG count = 7;
    WCHAR** paths = nullptr;
    EXPECT_EQ(downgrade->GetPreviousDictionaries(nullptr, nullptr, &paths), S_OK);
    EXPECT_EQ(downgrade->GetPreviousDictionaries(nullptr, &count, nullptr), S_OK);
    // With one output missing the other is not written either: the count keeps its 7 and the paths
    // stay null.
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(paths, nullptr);
    downgrade->Release();
}

}  // namespace
