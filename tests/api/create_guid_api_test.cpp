// vksCreateGuid: GUIDs from the RPC module of the system directory, loaded on
// first use; the answers when the module, its UuidCreate or the module
// loader is missing.  Each test case runs in a process of its own, so each
// starts with no creation function known.

#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "api/rpc_random_source.h"
#include "support/temp_root.h"
#include "vksutils/vksutils.h"
#include "zqrt/zqrt_sym.h"

namespace {

const char k_RpcModule[] = "/c/zq-rt/system/zqrpcs.out";
const GUID k_Marker = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};

class CreateGuid : public ::testing::Test {
protected:
    void install(const char* builtModule) {
        std::filesystem::copy_file(builtModule, m_root.hostPath(k_RpcModule),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    static bool same(const GUID& a, const GUID& b) { return memcmp(&a, &b, sizeof a) == 0; }

    static void expectVersionFour(const GUID& guid) {
        EXPECT_EQ(guid.Data3 >> 12, 4) << "version";
        EXPECT_EQ(guid.Data4[0] >> 6, 2) << "variant";
    }

    vks_test::TempRoot m_root;
};

TEST_F(CreateGuid, GivesFreshGuidsFromTheRpcModule) {
    install(VKS_ZQRPCS_PATH);
    std::set<std::string> seen;
    for (int i = 0; i < 32; ++i) {
        GUID guid = k_Marker;
        ASSERT_EQ(vksCreateGuid(&guid), S_OK);
        expectVersionFour(guid);
        seen.insert(std::string(reinterpret_cast<const char*>(&guid), sizeof guid));
    }
    EXPECT_EQ(seen.size(), 32u);

    // The module stays loaded: its UuidCreate is found by name.
    char* value = nullptr;
    EXPECT_EQ(symFindByName(sysSymTbl, "UuidCreate", &value, nullptr), OK);
}

// The module's failures come back unchanged, and they are failures.
TEST_F(CreateGuid, PassesUuidCreatesAnswerOnUnchanged) {
    install(VKS_ZQRPCS_PATH);
    GUID guid = k_Marker;
    ASSERT_EQ(vksCreateGuid(&guid), S_OK);
    // Loaded now, the module's table of system calls is found by name.
    char* found = nullptr;
    ASSERT_EQ(symFindByName(sysSymTbl, "zqrpcsSetSyscall", &found, nullptr), OK);
    const auto setSyscall = reinterpret_cast<vks_test::RpcSetSyscall>(found);
    const struct {
        const char* what;
        bool nullGuid;
        vks_test::RandomSource source;
        HRESULT expected;
    } cases[] = {
        {"a null GUID", true, {true, true}, vks_test::k_RpcInvalidArgument},
        {"no random source", false, {false, false}, vks_test::k_RpcNoRandomSource},
        {"a random source", false, {true, true}, S_OK},
    };
    for (const auto& c : cases) {
        vks_test::ScopedRandomSource source(setSyscall, c.source);
        guid = k_Marker;
        const HRESULT result = vksCreateGuid(c.nullGuid ? nullptr : &guid);
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_EQ(FAILED(result), c.expected != S_OK) << c.what;
        EXPECT_EQ(same(guid, k_Marker), c.expected != S_OK) << c.what;
    }
}

TEST_F(CreateGuid, WithoutTheModuleAnswersNotLoadedUntilItIsThere) {
    for (int i = 0; i < 3; ++i) {
        GUID guid = k_Marker;
        EXPECT_EQ(vksCreateGuid(&guid), static_cast<HRESULT>(0x80040325));
        EXPECT_TRUE(same(guid, k_Marker));
    }
    // Each call tries again.
    install(VKS_ZQRPCS_PATH);
    GUID guid = k_Marker;
    EXPECT_EQ(vksCreateGuid(&guid), S_OK);
    expectVersionFour(guid);
}

// An RPC module that others may change makes no GUIDs; one error line per
// call names it, and once its mode is mended it serves.
TEST_F(CreateGuid, AModuleOthersMayChangeIsNotLoadedAndTheLineSaysWhatToFix) {
    install(VKS_ZQRPCS_PATH);
    m_root.writeFile("/c/zq-rt/system/vkstrace.txt", "1");
    const std::string module = m_root.hostPath(k_RpcModule);
    ASSERT_EQ(chmod(module.c_str(), 0666), 0);
    GUID guid = k_Marker;
    testing::internal::CaptureStdout();
    EXPECT_EQ(vksCreateGuid(&guid), static_cast<HRESULT>(0x80040325));
    const std::string traced = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(same(guid, k_Marker));
    const std::string expected =
        ": Error: module /c/zq-rt/system/zqrpcs.out is not loaded: its group or others may "
        "write it (mode 0666); remove that permission (chmod go-w "
        "/c/zq-rt/system/zqrpcs.out)\n";
    ASSERT_GE(traced.size(), expected.size()) << traced;
    EXPECT_EQ(traced.substr(traced.size() - expected.size()), expected);
    EXPECT_EQ(std::count(traced.begin(), traced.end(), '\n'), 1) << traced;

    ASSERT_EQ(chmod(module.c_str(), 0755), 0);
    EXPECT_EQ(vksCreateGuid(&guid), S_OK);
    expectVersionFour(guid);
}

TEST_F(CreateGuid, AModuleWithoutUuidCreateAnswersNotFound) {
    install(VKS_RPC_WITHOUT_UUID_CREATE_PATH);
    for (int i = 0; i < 3; ++i) {
        GUID guid = k_Marker;
        EXPECT_EQ(vksCreateGuid(&guid), static_cast<HRESULT>(0x80040326));
        EXPECT_TRUE(same(guid, k_Marker));
    }
}

TEST_F(CreateGuid, WithoutTheModuleLoaderAnswersNotLoaded) {
    install(VKS_ZQRPCS_PATH);
    char* loader = nullptr;
    ASSERT_EQ(symFindByName(sysSymTbl, "VxLoadLibraryFromPath", &loader, nullptr), OK);
    ASSERT_EQ(symRemove(sysSymTbl, "VxLoadLibraryFromPath", SYM_GLOBAL | SYM_TEXT), OK);
    GUID guid = k_Marker;
    EXPECT_EQ(vksCreateGuid(&guid), static_cast<HRESULT>(0x80040325));
    EXPECT_TRUE(same(guid, k_Marker));

    ASSERT_EQ(symAdd(sysSymTbl, "VxLoadLibraryFromPath", loader, SYM_GLOBAL | SYM_TEXT, 0), OK);
    EXPECT_EQ(vksCreateGuid(&guid), S_OK);
    expectVersionFour(guid);
}

// First calls that arrive together each load the module and find the same
// function; every one of them gets its own GUID.
TEST_F(CreateGuid, ConcurrentFirstCallsAllSucceed) {
    install(VKS_ZQRPCS_PATH);
    constexpr int k_Threads = 8;
    std::vector<GUID> guids(k_Threads, k_Marker);
    std::vector<HRESULT> results(k_Threads, E_FAIL);
    std::atomic<int> waiting{k_Threads};
    std::vector<std::thread> threads;
    for (int t = 0; t < k_Threads; ++t) {
        threads.emplace_back([&, t] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            results[t] = vksCreateGuid(&guids[t]);
        });
    }
    for (std::thread& thread : threads) thread.join();
    std::set<std::string> seen;
    for (int t = 0; t < k_Threads; ++t) {
        EXPECT_EQ(results[t], S_OK) << t;
        expectVersionFour(guids[t]);
        seen.insert(std::string(reinterpret_cast<const char*>(&guids[t]), sizeof(GUID)));
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(k_Threads));
}

}  // namespace
